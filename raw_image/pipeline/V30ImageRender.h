#pragma once
// One image render of the V30 pipeline as its strip loop sees it: formats, stage modes, the region
// clip with every margin, the strip plan, balance tables, output ramp, prepared colour stage,
// chroma settings and the decoded raster, all decided before the first strip and only read by
// the strip workers.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/DevelopImageRender.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/stages/ChromaSettings.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class V30ImageRender : public DevelopImageRender {
public:
    explicit V30ImageRender(SdkPipelineV30& pipeline);

    // The render's set-up, in the pipeline's order; 0 or the first error.
    SdkStatus Begin(const SdkImageBuffer& buffer);

    int32_t SingleStripSteps() const override { return SdkPipelineV30::kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) override;

    SdkPipelineV30& Pipeline() const { return pipeline_; }
    const ChromaSettings* Chroma() const { return chroma_; }

private:
    void ChooseSharpening();
    SdkStatus PrepareChroma();
    SdkStatus SizeStripBuffers();
    int32_t SeamReach(bool rows) const;

    SdkPipelineV30& pipeline_;
    ChromaSettings* chroma_ = nullptr;
};

}  // namespace TethrixSdk
