#include "raw_image/stages/SdkLut.h"

#include <cmath>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/stages/StageAlloc.h"

namespace {

int32_t RoundHalfAway(double value)
{
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    return static_cast<int32_t>(std::trunc(rounded));
}

}  // namespace

uint32_t BuildPiecewiseLinearLut(int32_t count, const int16_t* points, std::unique_ptr<uint16_t[]>& table,
                                 int32_t& length)
{
    table.reset();
    length = 0;
    if (!points || count < 1) return image_status::kMissingBuffer;
    const int32_t lastInput = points[2 * (count - 1)];
    if (lastInput < 0) return image_status::kZeroDenominator;
    const int32_t entries = lastInput + 1;
    table = StageAllocZeroed<uint16_t>(static_cast<size_t>(entries));
    if (!table) return image_status::kOutOfMemory;
    length = entries;
    for (int32_t k = 0; k + 1 < count; ++k) {
        const int32_t x0 = points[2 * k], y0 = points[2 * k + 1];
        const int32_t x1 = points[2 * k + 2], y1 = points[2 * k + 3];
        if (x0 == x1) return image_status::kZeroDenominator;
        if (x0 > x1) continue;
        const double slope = static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0);
        const double intercept = y0 - slope * x0;
        for (int32_t j = x0 < 0 ? 0 : x0; j <= x1 && j < entries; ++j)
            table[j] = static_cast<uint16_t>(RoundHalfAway(intercept + slope * j));
    }
    return image_status::kOk;
}
