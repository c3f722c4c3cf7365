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

class RawImageRender;
class SdkCfaFilter;
struct RegionClip;
struct SharpenSettings;

// Rows of one strip in its raster rectangle.
struct StripRows {
    int32_t height = 0;      // rows read
    int32_t mosaicTop = 0;   // rows above the first the mosaic stage turns into planes (as many below its last)
    int32_t outputTop = 0;   // rows above the first row written out
    int32_t outputRows = 0;  // rows written out

    // A strip of `height` rows that writes all but `outputTop` rows at each end.
    static StripRows Of(int32_t height, int32_t mosaicTop, int32_t outputTop)
    {
        return {height, mosaicTop, outputTop, height - 2 * outputTop};
    }
};

// The rows one pass over a strip works on: rectangle rows [first, end) are read, output rows
// [outputFirst, outputEnd) written. A pass that starts (or ends) inside the strip leaves its
// stages' edge rows there, which the rows it writes lie far enough from.
struct StripWindow {
    // Rows of a band's edge inside the strip that the mosaic stage reads around its planes.
    static constexpr int32_t kMosaicEdge = 4;

    int32_t first = 0;
    int32_t end = 0;
    int32_t outputFirst = 0;
    int32_t outputEnd = 0;

    StripRect Rect(const StripRect& strip) const
    {
        return {strip.x, static_cast<int16_t>(strip.y + first), strip.width, static_cast<int16_t>(end - first)};
    }
    // Rectangle rows the mosaic stage turns into planes.
    int32_t MosaicFirst(const StripRows& rows) const { return first == 0 ? rows.mosaicTop : first + kMosaicEdge; }
    int32_t MosaicEnd(const StripRows& rows) const
    {
        return end == rows.height ? rows.height - rows.mosaicTop : end - kMosaicEdge;
    }
};

class RawStripWorker : public StripWorker {
public:
    ~RawStripWorker() override;

protected:
    explicit RawStripWorker(RawImageRender& render);

    // Renders the strip whole, or in bands when the render cuts its strips; each band writes its
    // own output rows in place. The bands of a strip are spread over the pool, each on a worker
    // of its own (this one and siblings kept for the next strips), so a tall strip needs the
    // buffers of a band per thread, never those of the whole strip. A banded strip reports its
    // `stepCount` progress steps on the caller's thread as its bands finish in order.
    uint32_t RenderWindows(const StripRect& strip, const StripRows& rows, uint8_t* out, StripSteps* steps,
                           int32_t stepCount);
    // One pass over rows `window` of `strip`, written into the strip's output `out`; the workers
    // that band their strips render here, the others refuse.
    virtual uint32_t RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window,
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

    // The raster rectangle strip `index` reads, its margins included.
    uint32_t SourceRect(SdkImagePipeline& pipeline, int32_t index, StripRect& rect) const;
    // The rectangle's stored samples widened to 16 bits; `clip` learns the edges past the raster.
    static void CopyStoredSamples(const SdkImagePipeline& pipeline, const StripRect& rect, int16_t* strip,
                                  RegionClip& clip);
    // Runs the mosaic stage over `bandRows` rows after the first `top` rows of the strip. Raw output
    // sampled down is every subSample-th 2 x 2 cell of the inner rows and columns, all in the first
    // plane, so the mosaic stays one.
    uint32_t SplitMosaic(int16_t* strip, int32_t width, int32_t top, int32_t bandRows, int32_t innerRows,
                         int32_t innerColumns, int32_t passThrough, int16_t*& green, int16_t*& colour2,
                         int16_t*& colour3);
    // `room`: samples the filter may use for its results, as many as `roomSamples`.
    static uint32_t FilterNoise(const SdkImagePipeline& pipeline, int16_t* strip, int32_t width, int32_t height,
                                int16_t* room = nullptr, size_t roomSamples = 0);
    static uint32_t Sharpen(const SdkImagePipeline& pipeline, const SharpenSettings& settings, int32_t width,
                            int32_t rows, int16_t* colour2, int16_t* green, int16_t* colour3);
    // The render's colour stage on one strip; a profile conversion holds `lock` while it runs.
    uint32_t ConvertColour(std::mutex& lock, int16_t* colour2, int16_t* green, int16_t* colour3, int16_t* fourth,
                           uint16_t columns, uint16_t rows) const;
    // Packs output rows [window.outputFirst, window.outputEnd) of a strip of `rows` x `columns`
    // pixels into `out` (the strip's output); the planes address the first of them.
    uint32_t WriteRows(int32_t type, int32_t margin, int32_t columns, int32_t rows, const StripWindow& window,
                       const int16_t* colour2, const int16_t* green, const int16_t* colour3, const int16_t* fourth,
                       uint8_t* out) const;
    // Packs a whole strip of `rows` x `columns` pixels and tells the bytes written, pad bytes
    // included.
    uint32_t WriteStrip(int32_t type, int32_t margin, int32_t columns, int32_t rows, const int16_t* colour2,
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
    std::vector<StripWindow> BandWindows(const StripRows& rows) const;
    // Workers for `bands` bands rendered at once: this one and up to one sibling per further pool
    // thread the render's strips in flight leave free, as many as can be had.
    std::vector<RawStripWorker*> BandWorkers(size_t bands);
    uint32_t RenderBandsAtOnce(const StripRect& strip, const StripRows& rows, const std::vector<StripWindow>& windows,
                               uint8_t* out, StripSteps* steps, int32_t stepCount,
                               std::vector<RawStripWorker*>& workers);
    StripBufferCache* CachedBuffers() const;
    void SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const;

    RawImageRender& common_;
    std::vector<std::unique_ptr<RawStripWorker>> siblings_;
};
