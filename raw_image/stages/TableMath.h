#pragma once
// The roundings and clamps of the table builders and stages, one function each, so that every
// floating-point result reaches an integer only after it has been clamped to its destination
// (NaN counts as the lower end).
#include <cmath>
#include <cstdint>

namespace TethrixSdk {

// The value within low..high; NaN gives low.
inline double ClampDouble(double value, double low, double high)
{
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

inline uint16_t ClampToUint16(double value) { return static_cast<uint16_t>(ClampDouble(value, 0.0, 65535.0)); }
inline uint16_t ClampToUint16(int64_t value)
{
    return static_cast<uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
}
inline int32_t ClampToInt32(double value)
{
    return static_cast<int32_t>(ClampDouble(value, -2147483648.0, 2147483647.0));
}

// Rounded half away from zero, within the int32_t range.
inline int32_t RoundHalfAway(double value)
{
    return ClampToInt32(std::trunc(value >= 0.0 ? value + 0.5 : value - 0.5));
}

// Rounded half up (toward plus infinity), within the int32_t range.
inline int32_t RoundHalfUp(double value) { return ClampToInt32(std::floor(value + 0.5)); }

// Integer quotient truncated toward zero; 0 for a zero divisor.
inline int64_t TruncDiv(int64_t numerator, int64_t denominator)
{
    return denominator == 0 ? 0 : numerator / denominator;
}

// Arithmetic shift right (rounds toward minus infinity).
inline int32_t Asr(int32_t value, int32_t bits) { return value >> bits; }
inline int64_t Asr(int64_t value, int32_t bits) { return value >> bits; }

}  // namespace TethrixSdk
