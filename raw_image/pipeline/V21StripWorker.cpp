#include "raw_image/pipeline/V21StripWorker.h"

#include <algorithm>
#include <atomic>

#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/V21ImageRender.h"
#include "raw_image/stages/SdkCfaFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// Runs a row-wise table stage over row ranges of the pool: each range is a copy of the stage that
// starts an even number of rows into the plane, so 2 x 2 cells and gain blocks stay whole.
template <class Apply>
SdkStatus OverRowRanges(const StageExecution& execution, const SdkLut& stage, int16_t* plane, int32_t width,
                        int32_t rows, Apply apply)
{
    std::atomic<SdkStatus> failure{sdk_status::kOk};
    ForEachRowRange(execution, 0, rows, [&](int32_t first, int32_t end) {
        SdkLut part = stage;
        part.SetWidth(static_cast<uint16_t>(width));
        part.SetRows(static_cast<uint16_t>(end - first));
        const SdkStatus status = apply(part, plane + static_cast<ptrdiff_t>(first) * width, first);
        SdkStatus none = sdk_status::kOk;
        if (status != 0) failure.compare_exchange_strong(none, status);
    });
    return failure.load();
}

}  // namespace

V21StripWorker::V21StripWorker(V21ImageRender& render) : DevelopStripWorker(render), render_(render) {}

V21StripWorker::~V21StripWorker() = default;

SdkStatus V21StripWorker::Allocate()
{
    mosaic_ = render_.NewMosaicStage();
    if (!mosaic_) return sdk_status::kProcessingNoMemory;
    const bool ok = AllocateBytes(strip_, render_.Sizes().wideStrip) && AllocatePlanes(render_.FourthPlaneBytes());
    return ok ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus V21StripWorker::ApplyGains(const StripRect& rect, int32_t cutTop, int32_t rows)
{
    const SdkPipelineV21& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const int32_t w = rect.width;
    int16_t* plane = strip_.get() + static_cast<ptrdiff_t>(cutTop) * w;
    const int32_t maximum = pipeline.CalibratedMaximum();
    const int32_t scale = render_.Scale();
    SdkLut gains;
    gains.SetExecution(pipeline.Execution());
    gains.SetMode(render_.Modes().gain);
    gains.SetTable(p.GainTable);
    // Without a gain table the stage divides by 8, the precision scale of calibrated files; a file
    // without dark rows keeps its samples at scale 1, so they only get clipped.
    if (p.GainTable.empty() && scale != 8) {
        if (gains.Mode() == 2) return sdk_status::kOk;
        return OverRowRanges(pipeline.Execution(), gains, plane, w, rows, [&](SdkLut& part, int16_t* at, int32_t) {
            const size_t count = static_cast<size_t>(part.Width()) * part.Rows();
            for (size_t i = 0; i < count; ++i)
                at[i] =
                    static_cast<int16_t>(std::clamp<int32_t>(at[i] >> render_.Shift(), -32768, std::max(maximum, 0)));
            return sdk_status::kOk;
        });
    }
    return OverRowRanges(pipeline.Execution(), gains, plane, w, rows, [&](SdkLut& part, int16_t* at, int32_t first) {
        return part.ApplyGainMap(at, rect.x, rect.y + cutTop + first, maximum, p.GainBlockWidth, p.GainBlockHeight,
                                 static_cast<int32_t>(std::min<uint32_t>(p.RasterWidth, INT32_MAX)), scale);
    });
}

SdkStatus V21StripWorker::Calibrate(const StripRect& rect, int32_t cutTop, int32_t cutEnd, StripSteps* steps)
{
    SdkPipelineV21& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const DevelopModes& modes = render_.Modes();
    const int32_t w = rect.width, h = rect.height;
    int16_t* strip = strip_.get();

    SdkLut compand;
    compand.SetExecution(pipeline.Execution());
    compand.SetWidth(static_cast<uint16_t>(w));
    compand.SetRows(static_cast<uint16_t>(h));
    compand.SetMode(modes.compand);
    compand.SetTable(p.CompandTable);
    if (const SdkStatus status = compand.ApplyToPlane(strip)) return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status = FilterNoise(pipeline, strip, w, h)) return status;
    if (render_.Shift() != 0) {
        const SdkStatus status =
            OverRowRanges(pipeline.Execution(), compand, strip, w, h,
                          [&](SdkLut& part, int16_t* at, int32_t) { return part.ShiftLeft(at, render_.Shift()); });
        if (status != 0) return status;
    }
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    const int32_t rows = cutEnd - cutTop;
    int16_t* body = strip + static_cast<ptrdiff_t>(cutTop) * w;
    SdkLut offsets;
    offsets.SetExecution(pipeline.Execution());
    offsets.SetMode(modes.offset);
    const auto maximum = static_cast<int32_t>(
        static_cast<int16_t>(static_cast<uint16_t>(pipeline.CalibratedMaximum() * render_.Scale())));
    if (rows > 0) {
        const SdkStatus status =
            OverRowRanges(pipeline.Execution(), offsets, body, w, rows, [&](SdkLut& part, int16_t* at, int32_t first) {
                return part.AddOffsets(at, p.ColumnOffsets, p.RowOffsets, maximum, rect.x, rect.y + cutTop + first);
            });
        if (status != 0) return status;
    }
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (rows > 0) {
        if (const SdkStatus status = ApplyGains(rect, cutTop, rows)) return status;
    }
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    const SdkColumnDefects* defects = p.DefectList;
    if (defects != nullptr && defects->enabled != 0 && defects->count > 0 && render_.SubSample() == 1) {
        if (const SdkStatus status = pipeline.CorrectColumnDefects(strip, rect, *defects)) return status;
    }
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    const SdkLut& balance = render_.Balance();
    const std::array<TableView<uint16_t>, 3>& tables = render_.BalanceTables();
    const SdkStatus status =
        OverRowRanges(pipeline.Execution(), balance, strip, w, h, [&](SdkLut& part, int16_t* at, int32_t) {
            return part.ApplyMosaicTables(at, tables[0], tables[1], tables[2]);
        });
    if (status != 0) return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    return sdk_status::kOk;
}

SdkStatus V21StripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    return RenderStrip(index, PlannedRows(), out, bytes, steps, SdkPipelineV21::kSingleStripSteps);
}

SdkStatus V21StripWorker::RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window,
                                       uint8_t* out, StripSteps* steps)
{
    SdkPipelineV21& pipeline = render_.Pipeline();
    const int32_t s = render_.SubSample();
    const StripRect rect = window.Rect(strip);
    const int32_t w = rect.width;
    const int32_t mosaicFirst = window.MosaicFirst(rows);
    const int32_t mosaicRows = window.MosaicEnd(rows) - mosaicFirst;

    RegionClip clip = render_.Clip();
    if (const SdkStatus status = CopyStoredSamples(pipeline, rect, strip_.get(), clip)) return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    // Offsets and gains leave out as many rows at the strip's bottom as its top reaches above the
    // raster.
    const int32_t cut = std::clamp<int32_t>(-strip.y, 0, strip.height);
    const int32_t cutTop = std::max(cut, window.first) - window.first;
    const int32_t cutEnd = std::max(std::min(strip.height - cut, window.end) - window.first, cutTop);
    if (const SdkStatus status = Calibrate(rect, cutTop, cutEnd, steps)) return status;

    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const SdkStatus status = SplitMosaic(strip_.get(), w, mosaicFirst - window.first, mosaicRows,
                                             render_.Modes().passThrough, green, colour2, colour3))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    const int32_t planeWidth = w / s;
    const int32_t planeRows = mosaicRows / s;
    if (const SdkStatus status =
            Sharpen(pipeline, render_.Sharpening(), planeWidth, planeRows, colour2, green, colour3))
        return status;

    return FinishWindow(rows, window, planeWidth, colour2, green, colour3, out, steps);
}

}  // namespace TethrixSdk
