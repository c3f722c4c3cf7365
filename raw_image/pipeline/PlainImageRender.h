#pragma once
// One image render of the plain pipeline, as its strip loop sees it: everything decided once
// before the strips (formats, stage modes, strip plan, prepared colour stage, tone table, the
// loaded raster), which the strip workers only read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "raw_image/pipeline/RegionClip.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkLut.h"

class SdkImagePipeline;

class PlainImageRender : public StripRender {
public:
    // Parts of a one-strip render: copy, unpack, calibration, mosaic, colour, output.
    static constexpr int32_t kSingleStripSteps = 6;

    explicit PlainImageRender(SdkImagePipeline& pipeline);

    // Decides the render and loads the raster; 0 or the first error.
    uint32_t Begin(const SdkImageBuffer& buffer);
    // Lets go of the colour transform when a conversion used one.
    void End();

    int32_t StripCount() const override { return plan_.stripCount; }
    int32_t SingleStripSteps() const override { return kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(uint32_t& status) override;
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override;

    SdkImagePipeline& Pipeline() const { return pipeline_; }
    const StripPlan& Plan() const { return plan_; }
    const RegionClip& Clip() const { return clip_; }
    const StageModes& Modes() const { return modes_; }
    const StripBufferSizes& Sizes() const { return sizes_; }
    uint64_t FourthPlaneBytes() const { return fourthPlaneBytes_; }
    const SdkColorConvertStage& Colour() const { return colour_; }
    const SdkLut& Tone() const { return tone_; }
    bool Mosaic() const { return mosaic_; }
    int32_t WrittenType() const { return writtenType_; }
    int32_t BytesPerSample() const { return bytesPerSample_; }
    int32_t Channels() const { return channels_; }
    int32_t Rotation() const { return rotation_; }
    int32_t SubSample() const { return subSample_; }
    int32_t PadBytes() const { return padBytes_; }
    const SdkRect16& Window() const { return window_; }
    void NoteConversion() { converted_ = true; }
    // A profile conversion goes through the colour manager one strip at a time.
    std::mutex& ColourLock() { return colourLock_; }

private:
    uint32_t PrepareColour();
    void SizeStripBuffers();

    SdkImagePipeline& pipeline_;
    bool mosaic_ = false;
    int32_t writtenType_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t rotation_ = 0;
    int32_t subSample_ = 1;
    int32_t padBytes_ = 0;
    SdkRect16 window_{};
    StageModes modes_;
    StripPlan plan_;
    RegionClip clip_;
    StripBufferSizes sizes_;
    uint64_t fourthPlaneBytes_ = 0;
    SdkColorConvertStage colour_;
    SdkLut tone_;
    std::mutex colourLock_;
    std::atomic<bool> converted_{false};
};
