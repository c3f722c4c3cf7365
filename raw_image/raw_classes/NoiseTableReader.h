#pragma once
// The three threshold tables of the sigma noise filter that a raw file gives: from a noise profile
// (tag 3601, or a model's built-in one) for the exposure's ISO speed, or from three knot lists
// (tag 3602).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct NoiseThresholdTables {
    std::unique_ptr<uint16_t[]> colour2;
    std::unique_ptr<uint16_t[]> green;
    std::unique_ptr<uint16_t[]> colour3;
    int32_t length = 0;
};

// `count` 16-bit values of a profile. 0x6002 for a profile shorter than its entry count says
// (1 + 16 n values) or without an entry for the ISO speed; the table builders' 0x6F01 and 0x600E.
SdkStatus NoiseTablesFromProfile(const uint16_t* values, size_t count, uint32_t iso, NoiseThresholdTables& tables);

// The bytes of tag 3602: three 16-bit counts n0, n1, n2, then three lists of n (x, y) knots of
// 16-bit values, in the file's byte order. 0x6002 when the bytes are fewer than the counts need
// or the three tables differ in length; the builder's 0x6F0A, 0x6F01 and 0x600E.
SdkStatus NoiseTablesFromKnots(const uint8_t* bytes, size_t length, bool bigEndian, NoiseThresholdTables& tables);

}  // namespace TethrixSdk
