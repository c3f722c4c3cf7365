#pragma once
// What every raw render decides before its first strip and its strip workers only read: the output
// formats, the window and its strip plan, the strips' margins and buffer sizes, and the prepared
// colour stage. Each pipeline's render adds its own stages on top.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/RegionClip.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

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
    // Output rows of one band of a tall strip, 0 when every strip renders whole.
    int32_t BandRows() const { return bandRows_; }
    // Strips are parts of the whole window: the rectangle the window reads as one strip, and the
    // output rows (turned by 90 or 270 degrees: columns) [first, end) of it that strip `index`
    // writes.
    const StripRect& WholeRect() const { return whole_; }
    void StripSpan(int32_t index, int32_t& first, int32_t& end) const;
    bool Upright() const { return rotation_ == 0 || rotation_ == 180; }
    // The window is rendered once and its strips cut from it.
    bool WholeOnce() const { return wholeOnce_; }
    // Rows (columns) a part of the window reads before its first output row (column) and after
    // its last, so that its stages' cut edges stay clear of what it writes; and the multiple parts
    // start on, keeping the mosaic's cells and sampled-down cells whole.
    int32_t SeamRows() const { return seamRows_; }
    int32_t SeamColumns() const { return seamColumns_; }
    int32_t SeamAlignment() const;
    // Rows of a strip's rectangle above its first output row: the plan's row margin and the
    // overlap rows of each sampled-down row.
    int32_t OutputTop() const { return plan_.rowMargin + static_cast<int16_t>(clip_.overlapRows) * subSample_; }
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
    SdkStatus CheckWorkingFormat(int32_t type, int32_t& formatType);
    SdkStatus TakeWrittenFormat(int32_t writtenType);
    void TakeWindow(int32_t subSample, int32_t rotation);
    SdkStatus PlanStrips(const SdkImageBuffer& buffer);
    // The plan with the largest strip's rows and columns: the first, or the only one.
    StripPlan LargestStrip() const;
    // The buffers of the largest strip with its margins, never larger than the window needs.
    SdkStatus SizeStripBuffers(int32_t sampleBytes);
    // The reach of a render's stages from a cut edge of the rows or columns a part of the window
    // reads. Each later stage adds how far it reads to the rows its input got wrong, or leaves its
    // own unfinished edge.
    struct Reach {
        int32_t depth = 0;
        void Stage(int32_t reads, int32_t edge) { depth = std::max(depth + reads, edge); }
    };
    void SizeFourthPlane();
    // Sizes the buffers for the parts of the window the strips render: the whole window's
    // rectangle, its rows `outputTop` and columns `outputLeft` beside the output, and how far the
    // render's stages reach from a cut edge (`rowReach` rows, `columnReach` columns). Strips whose
    // buffers would hold more samples than a band are cut into bands of output rows (`mosaicTop`:
    // the rows above the first row the mosaic stage reads into planes); the buffer sizes then
    // cover one band; a render that reports its progress stage by stage keeps its strips whole
    // (`cutIntoBands` false). A render whose stages carry state from row to row down the whole
    // window (`wholeOnce`) renders the window once, whatever its strips. 0 or the pipeline's error.
    SdkStatus PlanParts(int32_t outputTop, int32_t outputLeft, int32_t mosaicTop, int32_t rowReach, int32_t columnReach,
                        int32_t sampleBytes, bool cutIntoBands, bool wholeOnce = false);
    // The colour stage's settings every render takes as they are; the channel tables, their
    // length and the colour record are left to the render.
    ColorConvertSettings& ColourSettings(int32_t mode, int32_t planes, int32_t margin, int32_t firstMatrixLimit);
    // Channel tables, their length and the colour record straight from the parameters.
    void TakeChannelTables(ColorConvertSettings& settings) const;
    SdkStatus PrepareColourStage();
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
    StripRect whole_{};
    int32_t seamRows_ = 0;
    int32_t seamColumns_ = 0;
    bool wholeOnce_ = false;
    SdkColorConvertStage colour_;
    std::mutex colourLock_;
    std::atomic<bool> converted_{false};
};

}  // namespace TethrixSdk
