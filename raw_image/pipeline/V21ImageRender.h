#pragma once
// One image render of the V21 pipeline as its strip loop sees it: everything decided before the
// first strip (formats, stage modes, strip plan, balance tables, output ramp, prepared colour
// stage, the decoded raster), which the strip workers only read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "raw_image/pipeline/RegionClip.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkSharpenFilter.h"

enum class V21MosaicStage { Decimate, QuadSplit, InterpolateA, InterpolateB };

class V21ImageRender : public StripRender {
public:
    explicit V21ImageRender(SdkPipelineV21& pipeline);

    // The render's set-up, in the pipeline's order; 0 or the first error.
    uint32_t Begin(const SdkImageBuffer& buffer);
    // Lets go of the colour transform when a conversion used one.
    void End();

    int32_t StripCount() const override { return plan_.stripCount; }
    int32_t SingleStripSteps() const override { return SdkPipelineV21::kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(uint32_t& status) override;
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override;

    SdkPipelineV21& Pipeline() const { return pipeline_; }
    const StripPlan& Plan() const { return plan_; }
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
    int32_t Shift() const { return shift_; }
    const SdkRect16& Window() const { return window_; }
    // Stage settings the workers copy before each strip.
    const SdkLut& Balance() const { return balance_; }
    const SdkLut& Ramp() const { return ramp_; }
    const SharpenSettings& Sharpening() const { return sharpening_; }
    const SdkColorConvertStage& Colour() const { return colour_; }
    // A profile conversion goes through the colour manager one strip at a time.
    std::mutex& ColourLock() { return colourLock_; }
    void NoteConversion() { converted_ = true; }

private:
    uint32_t ChooseMosaicStage();
    uint32_t PrepareColour();
    void PrepareSharpening();
    void SizeStripBuffers();

    SdkPipelineV21& pipeline_;
    bool mosaic_ = false;
    int32_t writtenType_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t rotation_ = 0;
    int32_t subSample_ = 1;
    int32_t padBytes_ = 0;
    int32_t scale_ = 1;
    int32_t shift_ = 0;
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
    std::mutex colourLock_;
    std::atomic<bool> converted_{false};
};
