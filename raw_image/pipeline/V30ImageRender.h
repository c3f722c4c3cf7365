#pragma once
// One image render of the V30 pipeline as its strip loop sees it: formats, stage modes, the region
// clip with every margin, the strip plan, balance tables, output ramp, prepared colour stage,
// chroma settings and the decoded raster, all decided before the first strip and only read by
// the strip workers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "raw_image/pipeline/RegionClip.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/pipeline/V21ImageRender.h"
#include "raw_image/stages/ChromaSettings.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkSharpenFilter.h"

class V30ImageRender : public StripRender {
public:
    explicit V30ImageRender(SdkPipelineV30& pipeline);

    // The render's set-up, in the pipeline's order; 0 or the first error.
    uint32_t Begin(const SdkImageBuffer& buffer);
    void End();

    int32_t StripCount() const override { return plan_.stripCount; }
    int32_t SingleStripSteps() const override { return SdkPipelineV30::kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(uint32_t& status) override;
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override;

    SdkPipelineV30& Pipeline() const { return pipeline_; }
    const StripPlan& Plan() const { return plan_; }
    // The margins of every strip; the pads are each strip's own.
    const RegionClip& Clip() const { return clip_; }
    const DevelopModes& Modes() const { return modes_; }
    const StripBufferSizes& Sizes() const { return sizes_; }
    uint64_t FourthPlaneBytes() const { return fourthPlaneBytes_; }
    V21MosaicStage MosaicStage() const { return mosaicStage_; }
    bool Mosaic() const { return mosaic_; }
    int32_t WrittenType() const { return writtenType_; }
    int32_t BytesPerSample() const { return bytesPerSample_; }
    int32_t Channels() const { return channels_; }
    int32_t Rotation() const { return rotation_; }
    int32_t SubSample() const { return subSample_; }
    int32_t PadBytes() const { return padBytes_; }
    int32_t Scale() const { return scale_; }
    const SdkRect16& Window() const { return window_; }
    const SdkLut& Balance() const { return balance_; }
    const SdkLut& Ramp() const { return ramp_; }
    const SharpenSettings& Sharpening() const { return sharpening_; }
    const SdkColorConvertStage& Colour() const { return colour_; }
    const ChromaSettings* Chroma() const { return chroma_; }
    std::mutex& ColourLock() { return colourLock_; }
    void NoteConversion() { converted_ = true; }

private:
    uint32_t ChooseMosaicStage();
    uint32_t PrepareChroma();
    uint32_t PrepareColour();
    void PrepareSharpening();
    uint32_t SizeStripBuffers();

    SdkPipelineV30& pipeline_;
    bool mosaic_ = false;
    int32_t writtenType_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t rotation_ = 0;
    int32_t subSample_ = 1;
    int32_t padBytes_ = 0;
    int32_t scale_ = 1;
    bool linearise_ = false;
    SdkRect16 window_{};
    DevelopModes modes_;
    V21MosaicStage mosaicStage_ = V21MosaicStage::InterpolateA;
    StripPlan plan_;
    RegionClip clip_;
    StripBufferSizes sizes_;
    uint64_t fourthPlaneBytes_ = 0;
    SdkLut balance_;
    SdkLut ramp_;
    SharpenSettings sharpening_;
    SdkColorConvertStage colour_;
    ChromaSettings* chroma_ = nullptr;
    std::mutex colourLock_;
    std::atomic<bool> converted_{false};
};
