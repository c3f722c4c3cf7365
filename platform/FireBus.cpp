#include "platform/FireBus.h"

#include "platform/Fw1394.h"

namespace Platform::fw1394 {

void FireBus::BindLayer(RequestBegin begin, RequestComplete complete) {
    begin_.store(begin, std::memory_order_release);
    complete_.store(complete, std::memory_order_release);
}

void FireBus::BeginRequest(Request& request) {
    const RequestBegin begin = begin_.load(std::memory_order_acquire);
    (begin ? begin : &fw1394::BeginRequest)(request);
}

void FireBus::CompleteRequest(Request& request, uint32_t error, uint32_t bytes) {
    const RequestComplete complete = complete_.load(std::memory_order_acquire);
    (complete ? complete : &fw1394::CompleteRequest)(request, error, bytes);
}

}  // namespace Platform::fw1394
