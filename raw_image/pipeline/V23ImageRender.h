#pragma once
// One image render of the V23 pipeline as its strip loop sees it: the formats, the stage modes,
// the strip plan, the balance tables and the composed tone curve, the output ramp, the prepared
// colour stage and the decoded raster, all decided before the first strip and only read by the
// strip workers. Variant B's interpolator carries its trends from strip to strip, so its strips
// are rendered by one worker, in order.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RegionClip.h"
#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkSharpenFilter.h"

enum class V23MosaicStage { Decimate, QuadSplit, InterpolateB, InterpolateC };

class V23ImageRender : public StripRender {
public:
    V23ImageRender(SdkPipelineV23& pipeline, SdkPipelineV23::Variant variant);

    // The render's set-up in the pipeline's order; 0 or the first error.
    uint32_t Begin(const SdkImageBuffer& buffer);

    int32_t StripCount() const override { return plan_.stripCount; }
    int32_t SingleStripSteps() const override { return SdkPipelineV23::kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(uint32_t& status) override;
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override;

    SdkPipelineV23& Pipeline() const { return pipeline_; }
    SdkPipelineV23::Variant Variant() const { return variant_; }
    const StripPlan& Plan() const { return plan_; }
    const RegionClip& Clip() const { return clip_; }
    const DevelopModesB& Modes() const { return modes_; }
    const StripBufferSizes& Sizes() const { return sizes_; }
    V23MosaicStage MosaicStage() const { return mosaicStage_; }
    int32_t OutputType() const { return type_; }
    int32_t BytesPerSample() const { return bytesPerSample_; }
    int32_t Channels() const { return channels_; }
    int32_t Rotation() const { return rotation_; }
    int32_t SubSample() const { return subSample_; }
    int32_t PadBytes() const { return padBytes_; }
    const SdkRect16& Window() const { return window_; }
    const SharpenSettings& Sharpening() const { return sharpening_; }
    const SdkColorConvertStage& Colour() const { return colour_; }

private:
    void ChooseMosaicStage();
    uint32_t PrepareColour();
    void PrepareSharpening();

    SdkPipelineV23& pipeline_;
    SdkPipelineV23::Variant variant_;
    bool mosaic_ = false;
    int32_t type_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t rotation_ = 0;
    int32_t subSample_ = 1;
    int32_t padBytes_ = 0;
    int32_t workers_ = 0;
    SdkRect16 window_{};
    DevelopModesB modes_;
    V23MosaicStage mosaicStage_ = V23MosaicStage::InterpolateB;
    StripPlan plan_;
    RegionClip clip_;
    StripBufferSizes sizes_;
    SharpenSettings sharpening_;
    SdkColorConvertStage colour_;
};
