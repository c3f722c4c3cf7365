#pragma once
// The explicit values of a white-balance request: two 16-bit values packed in one argument
// (the first in the low half), each at most kLargest.
#include <cstdint>

namespace TethrixSdk {

namespace balance_values {

inline constexpr uint16_t kLargest = 32767;

inline uint16_t Value0(uint32_t values01) { return static_cast<uint16_t>(values01); }
inline uint16_t Value1(uint32_t values01) { return static_cast<uint16_t>(values01 >> 16); }

// Each of the three values from 1 to kLargest.
inline bool InRange(uint32_t values01, uint16_t value2)
{
    const uint16_t values[3] = {Value0(values01), Value1(values01), value2};
    for (uint16_t v : values) {
        if (v < 1 || v > kLargest) return false;
    }
    return true;
}

// All three 0 (none given), or each from 1 to kLargest.
inline bool NoneOrInRange(uint32_t values01, uint16_t value2)
{
    return (values01 == 0 && value2 == 0) || InRange(values01, value2);
}

}  // namespace balance_values

}  // namespace TethrixSdk
