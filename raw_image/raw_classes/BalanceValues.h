#pragma once
// The explicit values of a white-balance request: two 16-bit values packed in one argument
// (the first in the low half), each at most kLargest.
#include <cstdint>

namespace balance_values {

inline constexpr uint16_t kLargest = 32767;

inline uint16_t Value0(uint32_t values01) { return static_cast<uint16_t>(values01); }
inline uint16_t Value1(uint32_t values01) { return static_cast<uint16_t>(values01 >> 16); }

}  // namespace balance_values
