#include "raw_image/pipeline/V30StripWorker.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/V30ImageRender.h"
#include "raw_image/stages/SdkCfaFilter.h"
#include "raw_image/stages/SdkChromaFilter.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// Runs `apply(first, end)` over row ranges of the pool (each an even number of rows after `begin`,
// so 2 x 2 cells and gain blocks stay whole); the first failure of any range.
template <class Apply>
SdkStatus OverRows(const StageExecution& execution, int32_t begin, int32_t end, Apply apply)
{
    std::atomic<SdkStatus> failure{sdk_status::kOk};
    ForEachRowRange(execution, begin, end, [&](int32_t first, int32_t last) {
        const SdkStatus status = apply(first, last);
        SdkStatus none = sdk_status::kOk;
        if (status != 0) failure.compare_exchange_strong(none, status);
    });
    return failure.load();
}

int32_t Clamped(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); }

}  // namespace

V30StripWorker::V30StripWorker(V30ImageRender& render) : DevelopStripWorker(render), render_(render) {}

V30StripWorker::~V30StripWorker() = default;

SdkStatus V30StripWorker::CreateStages()
{
    mosaic_ = render_.NewMosaicStage();
    if (!mosaic_) return sdk_status::kProcessingNoMemory;
    if (!StageAllocAllowed()) return sdk_status::kProcessingNoMemory;
    chroma_.reset(new (std::nothrow) SdkChromaFilter);
    if (!chroma_) return sdk_status::kProcessingNoMemory;
    chroma_->SetExecution(render_.Pipeline().Execution());
    return chroma_->SetSettings(render_.Chroma());
}

SdkStatus V30StripWorker::Allocate()
{
    if (const SdkStatus status = CreateStages()) return status;
    const StripBufferSizes& sizes = render_.Sizes();
    const bool ok = AllocateBytes(strip_, sizes.rawStrip) && AllocatePlanes(render_.FourthPlaneBytes());
    return ok ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

// The strip's raw samples are widened to 32 bits a few rows at a time, so a worker never holds the
// whole strip twice.
SdkStatus V30StripWorker::CalibrateWide(const StripRect& rect, const RegionClip& clip)
{
    const int32_t w = rect.width;
    const int32_t rows = rect.height - clip.top - clip.bottom;
    const int32_t columns = w - clip.left - clip.right;
    if (rows <= 0 || columns <= 0) return sdk_status::kOk;
    return OverRows(render_.Pipeline().Execution(), 0, rows, [&](int32_t first, int32_t end) {
        const size_t wideSamples = static_cast<size_t>(std::min(kWideRows, end - first)) * w;
        StripBuffer<int32_t> wide;
        if (!wide.Allocate(render_.BufferCache(), (wideSamples + 2 * static_cast<size_t>(columns)) * sizeof(int32_t)))
            return sdk_status::kProcessingNoMemory;
        const WideRows scratch{wide.get(), wide.get() + wideSamples};
        for (int32_t row = first; row < end; row += kWideRows) {
            const int32_t count = std::min(kWideRows, end - row);
            if (const SdkStatus status = Linearise(rect, clip, row, count, scratch)) return status;
            if (const SdkStatus status = AddOffsets(rect, clip, row, count, scratch)) return status;
            if (const SdkStatus status = ApplyGains(rect, clip, row, count, scratch)) return status;
        }
        return sdk_status::kOk;
    });
}

// Only the rows inside the raster are widened: the gains never read the pad rows.
SdkStatus V30StripWorker::Linearise(const StripRect& rect, const RegionClip& clip, int32_t row, int32_t count,
                                    const WideRows& scratch) const
{
    const PipelineParams& p = render_.Pipeline().Params();
    const int32_t w = rect.width;
    SdkLut compand;
    compand.SetWidth(static_cast<uint16_t>(w));
    compand.SetRows(static_cast<uint16_t>(count));
    compand.SetMode(render_.Modes().compand);
    compand.SetWideTable(p.LinearTable);
    const ptrdiff_t at = static_cast<ptrdiff_t>(clip.top + row) * w;
    return compand.ExpandToWide(strip_.get() + at, scratch.rows, p.LinearLimit);
}

SdkStatus V30StripWorker::AddOffsets(const StripRect& rect, const RegionClip& clip, int32_t row, int32_t count,
                                     const WideRows& scratch) const
{
    const PipelineParams& p = render_.Pipeline().Params();
    SdkLut offsets;
    offsets.SetWidth(static_cast<uint16_t>(rect.width));
    offsets.SetRows(static_cast<uint16_t>(count));
    offsets.SetMode(render_.Modes().offset);
    return offsets.AddOffsetsWide(scratch.rows + clip.left, p.ColumnOffsetsWide, p.RowOffsetsWide, p.LinearLimit,
                                  rect.x + clip.left, rect.y + clip.top + row, clip.left + clip.right);
}

// The gains write the samples inside the raster at their place in the strip. When pads cut the
// rows short the gain stage, which reads its rows one after the other, takes one pair of rows at a
// time from a packed copy (a pair keeps the mosaic's row phase) and writes them in place past the
// pads; without gains each row is clipped on its own.
SdkStatus V30StripWorker::ApplyGains(const StripRect& rect, const RegionClip& clip, int32_t row, int32_t count,
                                     const WideRows& scratch) const
{
    const PipelineParams& p = render_.Pipeline().Params();
    const int32_t w = rect.width;
    const int32_t gap = clip.left + clip.right;
    const int32_t columns = w - gap;
    SdkLut gains;
    gains.SetWidth(static_cast<uint16_t>(columns));
    gains.SetMode(render_.Modes().gain);
    gains.SetTable(p.GainTable);
    const int32_t* source = scratch.rows + clip.left;
    int16_t* destination = strip_.get() + static_cast<ptrdiff_t>(clip.top + row) * w + clip.left;
    auto apply = [&](const int32_t* from, int16_t* to, int32_t first, int32_t rows, int32_t stride) {
        gains.SetRows(static_cast<uint16_t>(rows));
        return gains.ApplyGainMapWide(from, to, rect.x + clip.left, rect.y + clip.top + first,
                                      SdkPipelineV30::kSampleCeiling, p.GainBlockWidth, p.GainBlockHeight,
                                      Clamped(p.RasterWidth), render_.Scale(), stride);
    };
    if (gap == 0) return apply(source, destination, row, count, 0);
    const bool perRow = gains.Mode() == 2 || gains.Table().size() < 4;
    for (int32_t r = 0; r < count; r += perRow ? 1 : 2) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(r) * w;
        SdkStatus status = sdk_status::kOk;
        if (perRow) {
            status = apply(source + at, destination + at, row + r, 1, 0);
        } else {
            const int32_t pairRows = std::min(2, count - r);
            for (int32_t k = 0; k < pairRows; ++k)
                std::copy_n(source + at + static_cast<ptrdiff_t>(k) * w, columns,
                            scratch.pair + static_cast<ptrdiff_t>(k) * columns);
            status = apply(scratch.pair, destination + at, row + r, pairRows, gap);
        }
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus V30StripWorker::ApplyBalance(const StripRect& rect)
{
    const SdkPipelineV30& pipeline = render_.Pipeline();
    const int32_t w = rect.width;
    return OverRows(pipeline.Execution(), 0, rect.height, [&](int32_t first, int32_t end) {
        SdkLut part = render_.Balance();
        part.SetWidth(static_cast<uint16_t>(w));
        part.SetRows(static_cast<uint16_t>(end - first));
        const std::array<TableView<uint16_t>, 3>& tables = render_.BalanceTables();
        return part.ApplyMosaicTables(strip_.get() + static_cast<ptrdiff_t>(first) * w, tables[0], tables[1],
                                      tables[2]);
    });
}

SdkStatus V30StripWorker::Calibrate(const StripRect& rect, const RegionClip& clip, StripSteps* steps)
{
    SdkPipelineV30& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    if (const SdkStatus status = CalibrateWide(rect, clip)) return status;
    // The table, the offsets and the gains, now one pass, still count a step each.
    for (int step = 0; step < 3; ++step) {
        if (Stopped(steps)) return sdk_status::kStoppedByClient;
    }
    // The planes are filled only after the calibration, so the first holds the noise results.
    if (const SdkStatus status =
            FilterNoise(pipeline, strip_.get(), rect.width, rect.height, plane1_.get(), plane1_.Count()))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    const SdkColumnDefects* defects = p.DefectList;
    if (defects != nullptr && defects->enabled != 0 && defects->count > 0 && render_.SubSample() == 1) {
        if (const SdkStatus status = pipeline.CorrectColumnDefects(strip_.get(), rect, *defects)) return status;
    }
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    if (const SdkStatus status = ApplyBalance(rect)) return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    return sdk_status::kOk;
}

SdkStatus V30StripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    const RegionClip& clip = render_.Clip();
    const StripRows rows = StripRows::Of(WholeRect(), clip.totalRowMargin - clip.overlapRows - clip.chromaRows,
                                         clip.totalRowMargin, clip.totalColumnMargin);
    return RenderStrip(index, rows, out, bytes, steps, SdkPipelineV30::kSingleStripSteps);
}

SdkStatus V30StripWorker::RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window,
                                       uint8_t* out, StripSteps* steps)
{
    SdkPipelineV30& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const int32_t s = render_.SubSample();
    RegionClip clip = render_.Clip();
    const StripRect rect = window.Rect(strip);
    const int32_t w = rect.width;
    const int32_t c2 = clip.chromaRows;
    const int32_t mosaicFirst = window.MosaicFirst(rows);
    const int32_t mosaicRows = window.MosaicEnd(rows) - mosaicFirst;

    if (const SdkStatus status = pipeline.CopyRegionClipped(rect.x, rect.y, w, rect.height, strip_.get(),
                                                            p.StoredSampleBytes, p.RasterLeadBytes, clip))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    if (const SdkStatus status = Calibrate(rect, clip, steps)) return status;

    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const SdkStatus status = SplitMosaic(strip_.get(), w, mosaicFirst - window.first, mosaicRows,
                                             render_.Modes().passThrough, green, colour2, colour3))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status = chroma_->Apply(colour2, green, colour3, w, mosaicRows)) return status;

    // Sharpening leaves out the chroma filter's unfinished rows at the strip's edges.
    const int32_t planeWidth = w / s;
    const int32_t sharpenFirst = std::max(mosaicFirst, rows.mosaicTop + c2);
    const int32_t sharpenEnd = std::min(mosaicFirst + mosaicRows, rows.height - rows.mosaicTop - c2);
    const ptrdiff_t sharpenSkip = static_cast<ptrdiff_t>(sharpenFirst - mosaicFirst) * planeWidth;
    SdkSharpenFilter sharpen;
    sharpen.SetExecution(pipeline.Execution());
    // Once the planes are made the raw strip is free for the detail, unless a plane lies in it.
    if (!InStrip(green) && !InStrip(colour2) && !InStrip(colour3)) sharpen.LendRoom(strip_.get(), strip_.Count());
    sharpen.Settings() = render_.Sharpening();
    sharpen.Settings().width = static_cast<uint16_t>(planeWidth);
    sharpen.Settings().height = static_cast<uint16_t>(std::max(sharpenEnd - sharpenFirst, 0));
    if (const SdkStatus status = sharpen.ApplyWithMax(colour2 + sharpenSkip, green + sharpenSkip, colour3 + sharpenSkip,
                                                      static_cast<int16_t>(SdkPipelineV30::kSampleCeiling)))
        return status;

    return FinishWindow(rows, window, planeWidth, colour2, green, colour3, out, steps);
}

}  // namespace TethrixSdk
