#include "camera_sdk/fire/Sbp2UnsolicitedRing.h"

namespace TethrixSdk {

bool Sbp2UnsolicitedRing::Put(const Record& record) {
    Platform::ScopedLock hold(lock_);
    const uint32_t next = (write_ + 1) % kSlots;
    if (next == read_) {
        ++dropped_;
        return false;
    }
    slots_[write_] = record;
    write_ = next;
    return true;
}

std::optional<Sbp2UnsolicitedRing::Record> Sbp2UnsolicitedRing::Take() {
    Platform::ScopedLock hold(lock_);
    if (read_ == write_) return std::nullopt;
    const Record record = slots_[read_];
    read_ = (read_ + 1) % kSlots;
    return record;
}

uint32_t Sbp2UnsolicitedRing::Dropped() {
    Platform::ScopedLock hold(lock_);
    return dropped_;
}

uint32_t Sbp2UnsolicitedRing::Pending() {
    Platform::ScopedLock hold(lock_);
    return (write_ + kSlots - read_) % kSlots;
}

}  // namespace TethrixSdk
