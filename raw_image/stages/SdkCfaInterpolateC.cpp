#include "raw_image/stages/SdkCfaInterpolateC.h"

#include <algorithm>
#include <cstdlib>

#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kFlatMapRows = 3;

}  // namespace

SdkStatus SdkCfaInterpolateC::SetHorizontalThreshold(int32_t threshold)
{
    horizontalThreshold_ = threshold;
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateC::SetVerticalThreshold(int32_t threshold)
{
    verticalThreshold_ = threshold;
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateC::PrepareBuffers(int32_t width)
{
    if (!trends_ || trendCapacity_ < width) {
        trends_.reset();
        trendCapacity_ = 0;
        trends_ = StageAllocZeroed<int32_t>(static_cast<size_t>(width));
        if (!trends_) return sdk_status::kProcessingNoMemory;
        trendCapacity_ = static_cast<uint16_t>(width);
    }
    const auto mapBytes = static_cast<uint32_t>(kFlatMapRows * width);
    if (!flatMap_ || flatMapSize_ < mapBytes) {
        flatMap_.reset();
        flatMapSize_ = 0;
        flatMap_ = StageAlloc<uint8_t>(mapBytes);
        if (!flatMap_) return sdk_status::kProcessingNoMemory;
        flatMapSize_ = mapBytes;
    }
    std::fill(flatMap_.get(), flatMap_.get() + flatMapSize_, uint8_t{0});
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateC::ProcessBand(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1,
                                          int16_t* plane2, int16_t* plane3, int16_t*& out1, int16_t*& out2,
                                          int16_t*& out3, int32_t rows, int32_t width, int32_t mode)
{
    return RunBandFrame(above, band, below, plane1, plane2, plane3, out1, out2, out3, rows, width, mode, [&] {
        if (const SdkStatus status = PrepareBuffers(width)) return status;
        return PredictGreen(above, band, below, plane1, rows + 2, width);
    });
}

void SdkCfaInterpolateC::SmoothRow(int16_t* work, int32_t width, int32_t y, const uint8_t* flatUp, const uint8_t* flat,
                                   const uint8_t* flatDown) const
{
    int16_t* row = work + static_cast<ptrdiff_t>(y + 1) * width;
    const int16_t* up = row - width;
    const int16_t* down = row + width;
    for (int32_t x = 1 + ((y + 1) & 1); x < width - 1; x += 2) {
        const int32_t flags = flat[x - 1] + flat[x + 1] + flatUp[x] + flatDown[x];
        if (flags >= flatNeighbourMinimum_)
            row[x] = static_cast<int16_t>((row[x - 1] + row[x + 1] + up[x] + down[x] + 2) >> 2);
    }
}

SdkStatus SdkCfaInterpolateC::PredictGreen(const int16_t* above, const int16_t* band, const int16_t* below,
                                           int16_t* work, int32_t workRows, int32_t width)
{
    if (const SdkStatus status = CheckWorkPlane(above, band, below, work, workRows, width)) return status;
    const int32_t rows = workRows - 2;
    // The band and its context rows are consecutive rows of one raster.
    auto m = [&](int32_t y, int32_t x) -> int32_t { return above[static_cast<ptrdiff_t>(y + 3) * width + x]; };
    auto w = [&](int32_t y, int32_t x) -> int16_t& { return work[static_cast<ptrdiff_t>(y + 1) * width + x]; };
    auto flatRowOf = [&](int32_t y) { return flatMap_.get() + static_cast<ptrdiff_t>((y + 1) % kFlatMapRows) * width; };
    int32_t* trends = trends_.get();

    for (int32_t y = -1; y <= rows; ++y) {
        flatRowIndex_ = static_cast<uint16_t>((y + 1) % kFlatMapRows);
        uint8_t* flat = flatRowOf(y);
        const bool oddRow = (y & 1) != 0;
        const int32_t last = oddRow ? width - 4 : width - 3;
        int32_t rowTrend = 0;
        for (int32_t x = oddRow ? 2 : 3; x <= last; x += 2) {
            const int32_t centre = m(y, x);
            const int32_t gl = m(y, x - 1), gr = m(y, x + 1), gu = m(y - 1, x), gd = m(y + 1, x);
            const int32_t left2 = m(y, x - 2), right2 = m(y, x + 2), up2 = m(y - 2, x), down2 = m(y + 2, x);
            const int32_t lh = 2 * centre - left2 - right2;
            const int32_t lv = 2 * centre - up2 - down2;

            rowTrend = (rowTrend + (left2 - w(y, x - 2)) + 1) >> 1;
            const int32_t fh = 2 * rowTrend + gl + gr - 2 * centre;
            const int32_t dh = std::abs(fh) + 2 * std::abs(gl - gr) + std::abs(left2 + right2 - 2 * centre);

            const int32_t greenAbove = y >= 1 ? w(y - 2, x) : m(y - 1, x);
            trends[x] = (trends[x] + (up2 - greenAbove) + 1) >> 1;
            const int32_t fv = 2 * trends[x] + gu + gd - 2 * centre;
            const int32_t dv = std::abs(fv) + 2 * std::abs(gu - gd) + std::abs(up2 + down2 - 2 * centre);

            int32_t green = 0;
            if (dh > horizontalThreshold_ || dv > verticalThreshold_) {
                green =
                    dv < dh ? ((3 * lv + 8) >> 4) + ((gu + gd + 1) >> 1) : ((3 * lh + 8) >> 4) + ((gl + gr + 1) >> 1);
                flat[x] = 0;
            } else {
                green = (gl + gu + gd + gr + 2) >> 2;
                flat[x] = 1;
            }
            w(y, x) = static_cast<int16_t>(green);
        }
        if (y >= 1) SmoothRow(work, width, y - 1, flatRowOf(y - 2), flatRowOf(y - 1), flat);
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
