#pragma once
// An auto-reset event through which an owner waits for a worker's answer.
#include <cstdint>

#include "platform/Event.h"

namespace PictavelCore {

class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set() { event_.Set(); }
    // 0 when the event was set within `ms`, 258 when the wait timed out.
    uint32_t Wait(uint32_t ms) { return event_.Wait(ms); }

private:
    Platform::Event event_{false, false};
};

}  // namespace PictavelCore
