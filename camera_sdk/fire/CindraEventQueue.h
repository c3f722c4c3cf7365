#pragma once
// Device arrivals and removals waiting for the client's LookForCameraEvents. The queue
// grows as needed, so no event is lost however long the client waits.
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/CriticalSection.h"

namespace TethrixSdk {

constexpr uint32_t kCindraCameraAdded = 257;
constexpr uint32_t kCindraCameraRemoved = 256;

struct CindraDeviceEvent {
    uint32_t device = 0;
    uint32_t event = 0;
};

class CindraEventQueue {
public:
    void Push(CindraDeviceEvent event);
    std::optional<CindraDeviceEvent> Pop();
    size_t Size();
    void Clear();

private:
    Platform::CriticalSection lock_;
    std::deque<CindraDeviceEvent> events_;
};

}  // namespace TethrixSdk
