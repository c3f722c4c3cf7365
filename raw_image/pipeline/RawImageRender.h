#pragma once
// What every raw render decides before its first strip and its strip workers only read: the output
// formats, the window and its strip plan, the strips' margins and buffer sizes, and the prepared
// colour stage. Each pipeline's render adds its own stages on top.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "raw_image/pipeline/RegionClip.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/SdkColorConvertStage.h"

class SdkImagePipeline;
class StripBufferCache;
struct PipelineParams;
struct SharpenSettings;

class RawImageRender : public StripRender {
public:
    int32_t StripCount() const override { return plan_.stripCount; }
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override;

    const StripPlan& Plan() const { return plan_; }
    const RegionClip& Clip() const { return clip_; }
    const StripBufferSizes& Sizes() const { return sizes_; }
    int32_t BytesPerSample() const { return bytesPerSample_; }
    int32_t Channels() const { return channels_; }
    int32_t Rotation() const { return rotation_; }
    int32_t SubSample() const { return subSample_; }
    int32_t PadBytes() const { return padBytes_; }
    const SdkRect16& Window() const { return window_; }
    const SdkColorConvertStage& Colour() const { return colour_; }
    // Output rows of one band of a tall strip, 0 when every strip renders whole; and the rows a
    // band reads above its first output row (as many below its last).
    int32_t BandRows() const { return bandRows_; }
    int32_t BandHalo() const { return bandHalo_; }
    // Where the workers take their buffers from and give them back.
    StripBufferCache* BufferCache() const;
    const StageExecution& Execution() const;

protected:
    explicit RawImageRender(SdkImagePipeline& pipeline);

    // For the renders that convert colour strip by strip and may write a fourth plane.
    bool Mosaic() const { return mosaic_; }
    int32_t WrittenType() const { return writtenType_; }
    uint64_t FourthPlaneBytes() const { return fourthPlaneBytes_; }
    // A profile conversion goes through the colour manager one strip at a time.
    std::mutex& ColourLock() { return colourLock_; }
    void NoteConversion() { converted_ = true; }
    // Lets go of the colour transform when a conversion used one.
    void End();

    // The type the stages work in must have a format too: a mosaic's colour output is
    // interpolated as type 4. 0 or the first error.
    uint32_t CheckWorkingFormat(int32_t type, int32_t& formatType);
    uint32_t TakeWrittenFormat(int32_t writtenType);
    void TakeWindow(int32_t subSample, int32_t rotation);
    uint32_t PlanStrips(const SdkImageBuffer& buffer);
    // The plan with the largest strip's rows and columns: the first, or the only one.
    StripPlan LargestStrip() const;
    // The buffers of the largest strip with its margins, never larger than the window needs.
    void SizeStripBuffers(int32_t sampleBytes);
    void SizeFourthPlane();
    // Cuts strips whose buffers would hold more samples than a band into bands of output rows.
    // `columns`: a strip's width with its margins; `outputTop`: its rows above the first output
    // row; `mosaicTop`: those above the first row the mosaic stage reads into planes. The buffer
    // sizes then cover one band.
    void ChooseBands(int32_t columns, int32_t outputTop, int32_t mosaicTop, int32_t sampleBytes);
    // The colour stage's settings every render takes as they are; the channel tables, their
    // length and the colour record are left to the render.
    ColorConvertSettings& ColourSettings(int32_t mode, int32_t planes, int32_t margin, int32_t firstMatrixLimit);
    // Channel tables, their length and the colour record straight from the parameters.
    void TakeChannelTables(ColorConvertSettings& settings) const;
    uint32_t PrepareColourStage();
    static void ReadSharpening(const PipelineParams& p, SharpenSettings& sharpening);

    RegionClip clip_;
    StripBufferSizes sizes_;

private:
    SdkImagePipeline& pipeline_;
    StripPlan plan_;
    bool mosaic_ = false;
    int32_t writtenType_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t rotation_ = 0;
    int32_t subSample_ = 1;
    int32_t padBytes_ = 0;
    SdkRect16 window_{};
    uint64_t fourthPlaneBytes_ = 0;
    int32_t bandRows_ = 0;
    int32_t bandHalo_ = 0;
    SdkColorConvertStage colour_;
    std::mutex colourLock_;
    std::atomic<bool> converted_{false};
};
