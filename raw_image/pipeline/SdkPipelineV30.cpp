#include "raw_image/pipeline/SdkPipelineV30.h"

#include <algorithm>
#include <cstring>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/pipeline/ColumnDefectCorrection.h"
#include "raw_image/pipeline/V30ImageRender.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkPipelineV30::SdkPipelineV30() = default;

SdkPipelineV30::~SdkPipelineV30() = default;

SdkStatus SdkPipelineV30::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    if (buffer == nullptr) return sdk_status::kInvalid;
    V30ImageRender render(*this);
    SdkStatus status = render.Begin(*buffer);
    if (status == 0) status = RunStrips(render, *buffer, progress);
    render.End();
    return status;
}

// The balance tables are as long as BalanceTableMax says, so a new length makes them stale.
SdkStatus SdkPipelineV30::ParameterChanged(PipelineParam code)
{
    if (code == PipelineParam::BalanceTableMax) return SdkPipelineV21::ParameterChanged(PipelineParam::ColorLimit);
    return SdkPipelineV21::ParameterChanged(code);
}

SdkStatus SdkPipelineV30::GetStripSourceRect(int32_t index, const StripPlan& plan, int32_t windowX, int32_t windowY,
                                             int32_t, int32_t, StripRect& rect, int32_t rotation,
                                             const RegionClip& clip)
{
    rect = StripRect{};
    return StripRectWithMargins(index, plan, windowX, windowY, rotation, clip.totalRowMargin, clip.totalColumnMargin,
                                rect);
}

int32_t SdkPipelineV30::LinearScale() const
{
    int32_t shift = 0;
    if (!HighestBitIndex(Params().PrecisionScale, shift)) return 1;
    return 1 << shift;
}

SdkStatus SdkPipelineV30::GetStripBufferSizesEx(StripBufferSizes& sizes, const StripPlan& plan, RegionClip& clip,
                                                int32_t subSample, int32_t bytesPerSample)
{
    clip.totalColumnMargin = plan.columnMargin + clip.overlapColumns + clip.chromaColumns;
    clip.totalRowMargin = plan.rowMargin + clip.overlapRows + clip.chromaRows;
    return GetStripBufferSizes(sizes, plan.stripColumns + 2 * clip.totalColumnMargin,
                               plan.stripRows + 2 * clip.totalRowMargin, subSample, bytesPerSample);
}

SdkStatus SdkPipelineV30::CopyRegionClipped(int32_t x, int32_t y, int32_t width, int32_t height, int16_t* destination,
                                            int32_t storedBytes, uint32_t leadBytes, RegionClip& clip) const
{
    if (Raster() == nullptr || destination == nullptr || width <= 0 || height <= 0) return sdk_status::kOk;
    const PipelineParams& p = Params();
    const int64_t w = width, h = height;
    const int64_t rasterWidth = p.RasterWidth, rasterHeight = p.RasterHeight;
    const int64_t top = std::clamp<int64_t>(-int64_t{y}, 0, h);
    const int64_t bottom = std::clamp<int64_t>(int64_t{y} + h - rasterHeight, 0, h - top);
    const int64_t left = std::clamp<int64_t>(-int64_t{x}, 0, w);
    const int64_t right = std::clamp<int64_t>(int64_t{x} + w - rasterWidth, 0, w - left);
    clip.top = static_cast<int32_t>(top);
    clip.bottom = static_cast<int32_t>(bottom);
    clip.left = static_cast<int32_t>(left);
    clip.right = static_cast<int32_t>(right);

    const int64_t s = std::max(storedBytes, 1);
    const int64_t columns = w - left - right;
    const auto extent = static_cast<int64_t>(RasterExtent());
    const auto origin = static_cast<int64_t>(RasterOrigin());
    // Each row is written whole: its samples, and 0 wherever the raster has none.
    ForEachRowRange(Execution(), 0, static_cast<int32_t>(h), [&](int32_t first, int32_t end) {
        for (int64_t r = first; r < end; ++r) {
            int16_t* row = destination + r * w;
            if (r < top || r >= h - bottom || columns <= 0) {
                std::fill(row, row + w, int16_t{0});
                continue;
            }
            const int64_t from = int64_t{leadBytes} - origin + ((int64_t{y} + r) * rasterWidth + int64_t{x} + left) * s;
            // Only what was loaded (or decoded) is read; anything past it stays 0.
            const int64_t available = std::clamp<int64_t>((extent - from) / s, 0, columns);
            int16_t* out = row + left;
            std::fill(row, out, int16_t{0});
            if (s == 2) {
                std::memcpy(out, Raster() + from, static_cast<size_t>(available) * 2);
            } else {
                for (int64_t c = 0; c < available; ++c) out[c] = static_cast<int16_t>(Raster()[from + c * s]);
            }
            std::fill(out + available, row + w, int16_t{0});
        }
    });
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV30::CorrectColumnDefects(int16_t* strip, const StripRect& rect, const SdkColumnDefects& defects)
{
    ColumnDefectCorrection::Correct(strip, rect.x, rect.width, rect.height, Params().MosaicData != 0, defects);
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV30::MeasureBalanceRect(const SdkRect16& rect, int16_t* samples, int32_t)
{
    const PipelineParams& p = Params();
    if (samples == nullptr || rect.width <= 0 || rect.height <= 0) return sdk_status::kOk;
    const size_t count = static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height);
    auto wide = StageAllocZeroed<int32_t>(count);
    if (!wide) return sdk_status::kProcessingNoMemory;
    SdkLut stage;
    stage.SetExecution(Execution());
    stage.SetWidth(static_cast<uint16_t>(rect.width));
    stage.SetRows(static_cast<uint16_t>(rect.height));
    stage.SetMode(1);
    stage.SetWideTable(p.LinearTable);
    if (const SdkStatus status = stage.ExpandToWide(samples, wide.get(), p.LinearLimit)) return status;
    if (const SdkStatus status =
            stage.AddOffsetsWide(wide.get(), p.ColumnOffsetsWide, p.RowOffsetsWide, p.LinearLimit, rect.x, rect.y, 0))
        return status;
    stage.SetTable(p.GainTable);
    const int32_t unit = LinearScale();
    const auto maximum =
        static_cast<int32_t>(static_cast<uint32_t>(std::max(p.LinearLimit, 0)) / static_cast<uint32_t>(unit));
    return stage.ApplyGainMapWide(wide.get(), samples, rect.x, rect.y, maximum, p.GainBlockWidth, p.GainBlockHeight,
                                  static_cast<int32_t>(std::min<uint32_t>(p.RasterWidth, INT32_MAX)), unit, 0);
}

}  // namespace TethrixSdk
