#pragma once
// One SBP-2 status block (8 quadlets, host order) and what it means to the initiator.
#include <array>
#include <cstdint>

namespace TethrixSdk {

// The low 32 bits of the ORB buffer's bus address: a status for the current ORB names it.
constexpr uint32_t kSbp2OrbAddressLow = 96;

struct Sbp2Status {
    std::array<uint32_t, 8> q{};

    static Sbp2Status FromWire(const uint8_t* wire32);

    bool IsUnsolicited() const { return (q[0] & 0x80000000u) != 0; }
    uint32_t Resp() const { return (q[0] >> 28) & 3u; }
    uint32_t SbpStatus() const { return (q[0] >> 16) & 0xFFu; }
    // The status answers the ORB at {rangeId, 96}.
    bool BelongsTo(uint16_t rangeId) const { return BelongsTo(rangeId, kSbp2OrbAddressLow); }
    // The status answers the ORB at {rangeId, orbLow}.
    bool BelongsTo(uint16_t rangeId, uint32_t orbLow) const { return q[1] == orbLow && (q[0] & 0xFFFFu) == rangeId; }
    // Quadlets 2 to 7 in wire order, as clients see them.
    std::array<uint8_t, 24> Payload() const;
    // The result the status stands for.
    uint32_t Map() const;
};

// The result of a status block with these fields (q2 carries the camera's own code).
uint32_t MapSbp2Status(uint32_t resp, uint32_t sbpStatus, uint32_t q2);

}  // namespace TethrixSdk
