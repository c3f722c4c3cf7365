#pragma once
// Noise data of raw files: the profile of tag 3601 (n entries of an ISO code and three knot pairs
// of the sigma tables, 16-bit values as stored) and the three knot lists of tag 3602. Faults are
// written on purpose: too many entries, cut profiles, knots that run backwards.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/rawgen/ByteWriter.h"

namespace rawgen {

class NoiseProfileBuilder {
public:
    // One entry: its ISO code and the sigma at input 0 and at `lastInput` for the three tables.
    struct Entry {
        uint16_t isoCode = 0x8C;
        std::array<uint16_t, 6> sigmas{};  // table 1 at 0, at lastInput; table 2 ...; table 3 ...
        uint16_t lastInput = 4095;
    };
    using Knot = std::pair<int16_t, int16_t>;

    NoiseProfileBuilder& Add(const Entry& entry);
    // The 16-bit values: n, the n codes, then n blocks of three unread values and the knots.
    std::vector<uint16_t> Values() const;
    // The values as the tag stores them; `cutValues` leaves that many off the end.
    std::vector<uint8_t> ProfileBytes(ByteOrder order, size_t cutValues = 0) const;
    // Tag 3602: three counts, then each table's knots as (x, y) pairs; `cutBytes` off the end.
    static std::vector<uint8_t> KnotBytes(const std::array<std::vector<Knot>, 3>& tables, ByteOrder order,
                                          size_t cutBytes = 0);

private:
    std::vector<Entry> entries_;
};

}  // namespace rawgen
