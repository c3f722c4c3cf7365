#include "camera_sdk/fire/CindraEventQueue.h"

namespace TethrixSdk {

void CindraEventQueue::Push(CindraDeviceEvent event) {
    Platform::ScopedLock hold(lock_);
    events_.push_back(event);
}

std::optional<CindraDeviceEvent> CindraEventQueue::Pop() {
    Platform::ScopedLock hold(lock_);
    if (events_.empty()) return std::nullopt;
    const CindraDeviceEvent event = events_.front();
    events_.pop_front();
    return event;
}

size_t CindraEventQueue::Size() {
    Platform::ScopedLock hold(lock_);
    return events_.size();
}

void CindraEventQueue::Clear() {
    Platform::ScopedLock hold(lock_);
    events_.clear();
}

}  // namespace TethrixSdk
