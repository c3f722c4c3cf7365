#pragma once
// Manual- or auto-reset events with waits on the platform clock.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "platform/Clock.h"

namespace Platform {

class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet();
    // 0 when the event was set within `ms`, kWaitTimeout (258) otherwise.
    // An auto-reset event is reset by the wait that sees it.
    uint32_t Wait(uint32_t ms = kInfinite);
    // The same, until the platform clock reaches `deadline` (DeadlineAfter): a deadline taken
    // before the wait is kept, however long the waiter took to come to it.
    uint32_t WaitUntilDeadline(uint64_t deadline);

private:
    friend uint32_t WaitAny(std::span<Event* const> events, uint32_t ms);
    bool ConsumeLocked();

    std::mutex mutex_;
    std::condition_variable cv_;
    bool manualReset_;
    bool set_;
};

// Waits until one of the events is set; returns its index, or kWaitTimeout.
// Waits by polling each event on the platform clock, so it serves the virtual clock too.
uint32_t WaitAny(std::span<Event* const> events, uint32_t ms = kInfinite);

}  // namespace Platform
