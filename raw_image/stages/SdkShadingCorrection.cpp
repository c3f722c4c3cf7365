#include "raw_image/stages/SdkShadingCorrection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int64_t kShadingUnitGain = 0x100000;

}  // namespace

std::unique_ptr<SdkSensorCorrection> SdkShadingCorrection::Clone() const
{
    return std::unique_ptr<SdkSensorCorrection>(new SdkShadingCorrection(*this));
}

SdkStatus SdkShadingCorrection::SetShading(const ShadingCoefficients& colour2, const ShadingCoefficients& colour3,
                                           int32_t rowLength, int32_t maximum)
{
    if (rowLength & 1) return sdk_status::kShadingOddRows;
    colour2_ = colour2;
    colour3_ = colour3;
    if (const SdkStatus status = SetRowLength(rowLength)) return status;
    maximum_ = static_cast<uint16_t>(std::clamp(maximum, 0, 0xFFFF));
    return sdk_status::kOk;
}

// Evaluated in 128 bits and saturated to 64, so that no coefficient can overflow it.
int64_t SdkShadingCorrection::Surface(const ShadingCoefficients& a, int64_t x, int64_t y)
{
    using Wide = __int128;
    const Wide quadratic = (Wide{a[0]} * x * x + Wide{a[2]} * y * y) >> 10;
    const Wide value = quadratic + Wide{a[1]} * x + Wide{a[3]} * y + a[4];
    const Wide limit = INT64_MAX;
    return static_cast<int64_t>(value > limit ? limit : (value < -limit ? -limit : value));
}

int16_t SdkShadingCorrection::Shade(int32_t sample, int64_t surface) const
{
    // A surface beyond 2^44 saturates the result either way; bounding it keeps the product exact.
    constexpr int64_t kSurfaceLimit = int64_t{1} << 44;
    const int64_t v = sample;
    const int64_t term = (std::clamp(surface, -kSurfaceLimit, kSurfaceLimit) - kShadingUnitGain) >> 4;
    const int64_t corrected = v + ((v * term + 0x7FFF) >> 16);
    return static_cast<int16_t>(std::clamp<int64_t>(corrected, 0, maximum_));
}

int16_t SdkShadingCorrection::Limit(int32_t sample) const
{
    return static_cast<int16_t>(std::min<int32_t>(sample, maximum_));
}

SdkStatus SdkShadingCorrection::CorrectMosaic(int32_t x, int32_t y, const int16_t* source, int16_t* destination,
                                              int32_t rows)
{
    if (rows & 1) return sdk_status::kShadingOddRows;
    if (y & 1) return sdk_status::kShadingOddFirstRow;
    if (source == nullptr || destination == nullptr) return sdk_status::kShadingNoBuffer;
    const int32_t length = rowLength_;
    for (int32_t i = 0; i + 1 < rows; i += 2) {
        const int64_t evenRow = int64_t{y} + i;
        const int16_t* inEven = source + static_cast<ptrdiff_t>(i) * length;
        const int16_t* inOdd = inEven + length;
        int16_t* outEven = destination + static_cast<ptrdiff_t>(i) * length;
        int16_t* outOdd = outEven + length;
        for (int32_t c = 0; c + 1 < length; c += 2) {
            const int64_t column = int64_t{x} + c;
            outEven[c] = Limit(inEven[c]);
            outOdd[c + 1] = Limit(inOdd[c + 1]);
            outEven[c + 1] = Shade(inEven[c + 1], Surface(colour2_, column + 1, evenRow));
            outOdd[c] = Shade(inOdd[c], Surface(colour3_, column, evenRow + 1));
        }
        if (length & 1) {
            outEven[length - 1] = Limit(inEven[length - 1]);
            outOdd[length - 1] = Limit(inOdd[length - 1]);
        }
    }
    return sdk_status::kOk;
}

SdkStatus SdkShadingCorrection::CorrectThumbnail(const int16_t* in2, const int16_t* inG, const int16_t* in3,
                                                 int16_t* out2, int16_t* outG, int16_t* out3, int32_t x, int32_t y,
                                                 int32_t rows, int32_t step)
{
    if (!in2 || !inG || !in3 || !out2 || !outG || !out3) return sdk_status::kShadingNoBuffer;
    if (step <= 0) return sdk_status::kOk;
    size_t at = 0;
    for (int64_t r = y; r < int64_t{y} + rows; r += step) {
        for (int64_t c = x; c < int64_t{x} + rowLength_; c += step, ++at) {
            outG[at] = Limit(inG[at]);
            out2[at] = Shade(in2[at], Surface(colour2_, c, r));
            out3[at] = Shade(in3[at], Surface(colour3_, c, r));
        }
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
