#pragma once
// Noise profiles: per-ISO knots of the sigma noise filter's three threshold tables.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct IsoCode {
    uint16_t code;
    uint32_t iso;
};

// The 39 ISO codes, searched in order: 0x80 to 0xA5 step by a third of a stop from ISO 6 to
// 32000, 0xFF stands for 100000.
std::span<const IsoCode> IsoCodeTable();

// A view of an image's noise profile, 16-bit values in order: n (1 to 40); n ISO codes; n blocks
// of 15 values, each three unread values and then the knots (x0, y0, x1, y1) of the first,
// second and third table.
struct SdkNoiseProfile {
    const uint16_t* values = nullptr;
    size_t count = 0;
};

// The profile entry nearest to `iso` (an exact match first, else the nearer of the closest
// lower and higher ISO, a tie going to the higher): 1 with its 0-based index (and its code when
// `code` is given), or 0 when none can be chosen: no profile, n outside 1..40, a profile shorter
// than its n says, or a first or last code missing from the code table.
int32_t FindIsoNoiseEntry(const SdkNoiseProfile* profile, uint32_t iso, int32_t* index, uint16_t* code);

// The three threshold tables of the entry nearest to `iso` (taken as 16-bit unsigned), each on the
// straight line through its two knots. 0x6002 when no entry can be chosen or the tables differ
// in length; the builder's 0x6F01 and 0x600E otherwise. Tables built before a failure stay with
// the caller.
SdkStatus BuildNoiseTables(uint32_t iso, std::unique_ptr<uint16_t[]>& first, std::unique_ptr<uint16_t[]>& second,
                           std::unique_ptr<uint16_t[]>& third, int32_t& length, const SdkNoiseProfile* profile);

}  // namespace TethrixSdk
