#include "platform/Event.h"

#include <chrono>
#include <thread>

namespace Platform {

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    cv_.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::IsSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool Event::ConsumeLocked() {
    if (!set_) return false;
    if (!manualReset_) set_ = false;
    return true;
}

uint32_t Event::Wait(uint32_t ms) { return WaitUntilDeadline(DeadlineAfter(ms)); }

uint32_t Event::WaitUntilDeadline(uint64_t deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool got = WaitUntil(lock, cv_, deadline, [this] { return set_; });
    if (!got) return kWaitTimeout;
    ConsumeLocked();
    return 0;
}

uint32_t WaitAny(std::span<Event* const> events, uint32_t ms) {
    const uint64_t deadline = DeadlineAfter(ms);
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i) {
            std::lock_guard<std::mutex> lock(events[i]->mutex_);
            if (events[i]->ConsumeLocked()) return uint32_t(i);
        }
        if (NowMs() >= deadline) return kWaitTimeout;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace Platform
