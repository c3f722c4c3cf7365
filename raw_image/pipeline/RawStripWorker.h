#pragma once
// What the strip workers of the raw renders share: the three colour planes (and a fourth when the
// output type has one), the mosaic stage, and the steps every strip takes alike — finding its
// raster rectangle, splitting the mosaic into planes, converting colour and packing the output.
// Each worker adds the buffers and stages of its own pipeline.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/StripBufferCache.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class RawImageRender;
class SdkCfaFilter;
struct RegionClip;
struct SharpenSettings;

// Rows and columns of the rectangle the whole window reads as one strip.
struct StripRows {
    int32_t height = 0;      // rows read
    int32_t mosaicTop = 0;   // rows above the first the mosaic stage turns into planes (as many below its last)
    int32_t outputTop = 0;   // rows above the first row written out
    int32_t outputRows = 0;  // rows written out
    int32_t width = 0;       // columns read
    int32_t outputLeft = 0;  // columns before the first column written out (as many after the last)

    // A rectangle that writes all but `outputTop` rows at each end and `outputLeft` columns at
    // each side.
    static StripRows Of(const StripRect& rect, int32_t mosaicTop, int32_t outputTop, int32_t outputLeft)
    {
        return {rect.height, mosaicTop, outputTop, rect.height - 2 * outputTop, rect.width, outputLeft};
    }
    int32_t OutputColumns() const { return width - 2 * outputLeft; }
};

// The part of the whole window's rectangle one pass works on: rectangle rows [first, end) and
// columns [columnFirst, columnEnd) are read, the window's output rows [outputFirst, outputEnd)
// and columns [outputColumnFirst, outputColumnEnd) written. A pass whose rows or columns start
// (or end) inside the rectangle leaves its stages' cut edges there, which the samples it writes
// lie far enough from, so every pass writes what the whole window rendered at once would.
// The samples go to the caller's strip: `destRows` output rows of which the first is the window's
// output row `destFirst`.
struct StripWindow {
    // Rows of a band's edge inside the strip that the mosaic stage reads around its planes.
    static constexpr int32_t kMosaicEdge = 4;

    int32_t first = 0;
    int32_t end = 0;
    int32_t outputFirst = 0;
    int32_t outputEnd = 0;
    int32_t columnFirst = 0;
    int32_t columnEnd = 0;
    int32_t outputColumnFirst = 0;
    int32_t outputColumnEnd = 0;
    int32_t destFirst = 0;
    int32_t destRows = 0;

    StripRect Rect(const StripRect& strip) const
    {
        return {static_cast<int16_t>(strip.x + columnFirst), static_cast<int16_t>(strip.y + first),
                static_cast<int16_t>(columnEnd - columnFirst), static_cast<int16_t>(end - first)};
    }
    // Rectangle rows the mosaic stage turns into planes.
    int32_t MosaicFirst(const StripRows& rows) const { return first == 0 ? rows.mosaicTop : first + kMosaicEdge; }
    int32_t MosaicEnd(const StripRows& rows) const
    {
        return end == rows.height ? rows.height - rows.mosaicTop : end - kMosaicEdge;
    }
    // Output columns, and the columns read before and after them.
    int32_t Columns() const { return outputColumnEnd - outputColumnFirst; }
    int32_t LeftMargin(const StripRows& rows) const { return rows.outputLeft + outputColumnFirst - columnFirst; }
    int32_t RightMargin(const StripRows& rows) const { return columnEnd - columnFirst - LeftMargin(rows) - Columns(); }
    // The output rows in the caller's strip.
    StripWindow Written(int32_t subSample) const
    {
        StripWindow written = *this;
        written.outputFirst = (outputFirst - destFirst) / subSample;
        written.outputEnd = (outputEnd - destFirst) / subSample;
        return written;
    }
};

class RawStripWorker : public StripWorker {
public:
    ~RawStripWorker() override;

protected:
    explicit RawStripWorker(RawImageRender& render);

    // Renders strip `index` as its part of the whole window: the rows (turned by 90 or 270
    // degrees: the columns) of the window it writes, read with enough of their neighbours that
    // the strip is exactly what the whole window rendered at once has there. A tall strip is cut
    // into bands that each write their own output rows in place. The bands of a strip are spread
    // over the pool, each on a worker of its own (this one and siblings kept for the next
    // strips), so a tall strip needs the buffers of a band per thread, never those of the whole
    // strip. A banded strip reports its `stepCount` progress steps on the caller's thread as its
    // bands finish in order. `bytes` learns what the strip writes, pad bytes included.
    SdkStatus RenderStrip(int32_t index, const StripRows& rows, uint8_t* out, uint32_t& bytes, StripSteps* steps,
                          int32_t stepCount);
    // Strip `index` cut from the whole window, which the first call renders into a block the
    // worker keeps; the caller's pad bytes are left alone.
    SdkStatus CutFromWhole(int32_t index, const StripRows& rows, uint8_t* out, uint32_t& bytes);
    // One pass over `window` of the whole window's rectangle `strip`, written into the caller's
    // strip `out`; the workers that render strips as parts of the window render here, the others
    // refuse.
    virtual SdkStatus RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window,
                                   uint8_t* out, StripSteps* steps);

    // Zeroed room for `bytes`; false when that is more than a buffer may hold or cannot be had.
    template <class T>
    static bool AllocateBytes(std::unique_ptr<T[]>& buffer, uint64_t bytes)
    {
        if (bytes > SdkImagePipeline::kLargestBuffer) return false;
        buffer = StageAllocZeroed<T>(static_cast<size_t>((bytes + sizeof(T) - 1) / sizeof(T)));
        return buffer != nullptr;
    }
    // Room for `bytes` from the pipeline's kept buffers, zeroed when new; false when that is more
    // than a buffer may hold or cannot be had.
    template <class T>
    bool AllocateBytes(StripBuffer<T>& buffer, uint64_t bytes) const
    {
        if (bytes > SdkImagePipeline::kLargestBuffer) return false;
        return buffer.Allocate(CachedBuffers(), static_cast<size_t>(bytes));
    }
    static bool Stopped(StripSteps* steps) { return steps != nullptr && !steps->Step(); }
    // The three planes, and the fourth when `fourthPlaneBytes` is not 0; false when one cannot be
    // had.
    bool AllocatePlanes(uint64_t fourthPlaneBytes);

    // The raster rectangle strip `index` reads on its own, its margins included.
    SdkStatus SourceRect(SdkImagePipeline& pipeline, int32_t index, StripRect& rect) const;
    // The rectangle the whole window reads as one strip.
    const StripRect& WholeRect() const;
    // Its rows and columns as the strip plan's margins and the render's output top lay them out.
    StripRows PlannedRows() const;
    // The rectangle's stored samples widened to 16 bits; `clip` learns the edges past the raster.
    static SdkStatus CopyStoredSamples(const SdkImagePipeline& pipeline, const StripRect& rect, int16_t* strip,
                                       RegionClip& clip);
    // Runs the mosaic stage over `bandRows` rows after the first `top` rows of the strip. Raw output
    // sampled down is every subSample-th 2 x 2 cell of the band, all in the first plane, so the
    // mosaic stays one.
    SdkStatus SplitMosaic(int16_t* strip, int32_t width, int32_t top, int32_t bandRows, int32_t passThrough,
                          int16_t*& green, int16_t*& colour2, int16_t*& colour3);
    // `room`: samples the filter may use for its results, as many as `roomSamples`.
    static SdkStatus FilterNoise(const SdkImagePipeline& pipeline, int16_t* strip, int32_t width, int32_t height,
                                 int16_t* room = nullptr, size_t roomSamples = 0);
    static SdkStatus Sharpen(const SdkImagePipeline& pipeline, const SharpenSettings& settings, int32_t width,
                             int32_t rows, int16_t* colour2, int16_t* green, int16_t* colour3);
    // The render's colour stage on one strip whose rows have `left` and `right` samples beside
    // the `columns` converted; a profile conversion holds `lock` while it runs.
    SdkStatus ConvertColour(std::mutex& lock, int16_t* colour2, int16_t* green, int16_t* colour3, int16_t* fourth,
                            uint16_t columns, uint16_t rows, int32_t left, int32_t right) const;
    // Packs output rows [written.outputFirst, written.outputEnd) of a strip of `rows` x `columns`
    // pixels into `out` (the caller's strip); the planes address the first of them, their rows
    // `left` and `right` samples wider than the pixels.
    SdkStatus WriteRows(int32_t type, int32_t left, int32_t right, int32_t columns, int32_t rows,
                        const StripWindow& written, const int16_t* colour2, const int16_t* green,
                        const int16_t* colour3, const int16_t* fourth, uint8_t* out) const;
    // Packs a whole strip of `rows` x `columns` pixels, its planes' rows `margin` samples wider on
    // each side, and tells the bytes written, pad bytes included.
    SdkStatus WriteStrip(int32_t type, int32_t margin, int32_t columns, int32_t rows, const int16_t* colour2,
                         const int16_t* green, const int16_t* colour3, const int16_t* fourth, uint8_t* out,
                         uint32_t& bytes) const;
    // The bytes a strip of `rows` x `columns` pixels takes, pad bytes included.
    uint32_t StripBytes(int32_t columns, int32_t rows) const;

    StripBuffer<int16_t> plane1_;
    StripBuffer<int16_t> plane2_;
    StripBuffer<int16_t> plane3_;
    StripBuffer<int16_t> plane4_;
    std::unique_ptr<SdkCfaFilter> mosaic_;

private:
    // The windows that write output rows (turned: columns) [first, end) of the window.
    std::vector<StripWindow> Windows(const StripRows& rows, int32_t first, int32_t end) const;
    // Workers for `bands` bands rendered at once: this one and up to one sibling per further pool
    // thread the render's strips in flight leave free, as many as can be had.
    std::vector<RawStripWorker*> BandWorkers(size_t bands);
    SdkStatus RenderBandsAtOnce(const StripRect& strip, const StripRows& rows, const std::vector<StripWindow>& windows,
                                uint8_t* out, StripSteps* steps, int32_t stepCount,
                                std::vector<RawStripWorker*>& workers);
    StripBufferCache* CachedBuffers() const;
    void SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const;
    SdkStatus RenderWindows(const StripRect& strip, const StripRows& rows, const std::vector<StripWindow>& windows,
                            uint8_t* out, StripSteps* steps, int32_t stepCount);

    // The bytes strip `index` writes, pad bytes included.
    uint32_t SpanBytes(const StripRows& rows, int32_t index) const;

    RawImageRender& common_;
    std::vector<std::unique_ptr<RawStripWorker>> siblings_;
    std::unique_ptr<uint8_t[]> whole_;
};

}  // namespace TethrixSdk
