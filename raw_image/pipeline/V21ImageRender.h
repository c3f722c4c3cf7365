#pragma once
// One image render of the V21 pipeline as its strip loop sees it: everything decided before the
// first strip (formats, stage modes, strip plan, balance tables, output ramp, prepared colour
// stage, the decoded raster), which the strip workers only read.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/DevelopImageRender.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class V21ImageRender : public DevelopImageRender {
public:
    explicit V21ImageRender(SdkPipelineV21& pipeline);

    // The render's set-up, in the pipeline's order; 0 or the first error.
    SdkStatus Begin(const SdkImageBuffer& buffer);

    int32_t SingleStripSteps() const override { return SdkPipelineV21::kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) override;

    SdkPipelineV21& Pipeline() const { return pipeline_; }
    int32_t Shift() const { return shift_; }

private:
    void ChooseSharpening();
    int32_t SeamReach(bool rows) const;

    SdkPipelineV21& pipeline_;
    int32_t shift_ = 0;
};

}  // namespace TethrixSdk
