#pragma once
// One image render of the V23 pipeline as its strip loop sees it: the formats, the stage modes,
// the strip plan, the balance tables and the composed tone curve, the output ramp, the prepared
// colour stage and the decoded raster, all decided before the first strip and only read by the
// strip workers. Variant B's interpolator carries its trends from strip to strip, so its strips
// are rendered by one worker, in order.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RawImageRender.h"
#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

enum class V23MosaicStage { Decimate, QuadSplit, InterpolateB, InterpolateC };

class V23ImageRender : public RawImageRender {
public:
    V23ImageRender(SdkPipelineV23& pipeline, SdkPipelineV23::Variant variant);

    // The render's set-up in the pipeline's order; 0 or the first error.
    SdkStatus Begin(const SdkImageBuffer& buffer);

    int32_t SingleStripSteps() const override { return SdkPipelineV23::kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) override;

    SdkPipelineV23& Pipeline() const { return pipeline_; }
    SdkPipelineV23::Variant Variant() const { return variant_; }
    const DevelopModesB& Modes() const { return modes_; }
    V23MosaicStage MosaicStage() const { return mosaicStage_; }
    int32_t OutputType() const { return WrittenType(); }
    const SharpenSettings& Sharpening() const { return sharpening_; }

private:
    void ChooseMosaicStage();
    int32_t SeamReach(bool rows) const;
    SdkStatus PrepareColour();

    SdkPipelineV23& pipeline_;
    SdkPipelineV23::Variant variant_;
    int32_t workers_ = 0;
    DevelopModesB modes_;
    V23MosaicStage mosaicStage_ = V23MosaicStage::InterpolateB;
    SharpenSettings sharpening_;
};

}  // namespace TethrixSdk
