#pragma once
// The unsolicited statuses of one camera, written by its status thread and taken by
// the SDK caller. A full ring keeps what it holds and counts what it had to drop.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/CriticalSection.h"

namespace TethrixSdk {

class Sbp2UnsolicitedRing {
public:
    using Record = std::array<uint8_t, 24>;
    static constexpr uint32_t kSlots = 256;
    static constexpr uint32_t kCapacity = kSlots - 1;

    // False when the ring was full and the record was dropped.
    bool Put(const Record& record);
    std::optional<Record> Take();
    uint32_t Dropped();
    uint32_t Pending();

private:
    Platform::CriticalSection lock_;
    std::array<Record, kSlots> slots_{};
    uint32_t write_ = 0;
    uint32_t read_ = 0;
    uint32_t dropped_ = 0;
};

}  // namespace TethrixSdk
