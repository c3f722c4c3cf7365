#include "platform/Fw1394.h"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>

#include "platform/Devices.h"

namespace platform::fw1394 {
namespace {

struct Layer {
    std::mutex mutex;
    FireBus* bus = nullptr;
    std::set<Handle> open;
    // Handles start well above the device instance numbers, so that a driver id used in
    // place of a handle is refused rather than opening some device by chance.
    Handle lastHandle = 0x1000;
};

Layer& TheLayer() {
    static Layer layer;
    return layer;
}

// Completion is signalled to every GetResult waiter through one condition.
std::mutex& CompletionMutex() {
    static std::mutex m;
    return m;
}
std::condition_variable& CompletionCv() {
    static std::condition_variable cv;
    return cv;
}

// The backend for an open handle, or nullptr.
FireBus* BusFor(Handle handle) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    if (!layer.open.count(handle)) return nullptr;
    return layer.bus;
}

}  // namespace

uint32_t Open(const std::string& path, Handle* handle) {
    if (!handle) return kInvalidParameter;
    *handle = 0;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    if (!layer.bus) return kNoSuchDevice;
    if (layer.lastHandle == std::numeric_limits<Handle>::max()) return 4;  // ERROR_TOO_MANY_OPEN_FILES
    const Handle fresh = ++layer.lastHandle;
    const uint32_t rc = layer.bus->Open(path, fresh);
    if (rc != 0) return rc;
    layer.open.insert(fresh);
    *handle = fresh;
    return 0;
}

uint32_t Close(Handle handle) {
    FireBus* bus = nullptr;
    {
        Layer& layer = TheLayer();
        std::lock_guard<std::mutex> lock(layer.mutex);
        if (!layer.open.erase(handle)) return kInvalidHandle;
        bus = layer.bus;
    }
    if (bus) bus->Close(handle);
    return 0;
}

uint32_t Read(Handle handle, uint64_t address, void* buffer, uint32_t length, Request& request) {
    FireBus* bus = BusFor(handle);
    if (!bus) return kInvalidHandle;
    if (!buffer && length) return kInvalidParameter;
    return bus->Read(handle, address, buffer, length, request);
}

uint32_t Write(Handle handle, uint64_t address, const void* buffer, uint32_t length, Request& request) {
    FireBus* bus = BusFor(handle);
    if (!bus) return kInvalidHandle;
    if (!buffer && length) return kInvalidParameter;
    return bus->Write(handle, address, buffer, length, request);
}

uint32_t Control(Handle handle, uint32_t ioctl, RangeRecord* range, Request* request) {
    FireBus* bus = BusFor(handle);
    if (!bus) return kInvalidHandle;
    const bool needsRange = ioctl != kIoctlWaitReset;
    const bool needsRequest = ioctl == kIoctlWaitWrite || ioctl == kIoctlWaitReset;
    if ((needsRange && !range) || (needsRequest && !request)) return kInvalidParameter;
    switch (ioctl) {
    case kIoctlExpose:
    case kIoctlWithdraw:
    case kIoctlWaitWrite:
    case kIoctlWaitReset:
        return bus->Control(handle, ioctl, range, request);
    default:
        return 1;  // ERROR_INVALID_FUNCTION
    }
}

uint32_t GetResult(Handle, Request& request, bool wait, uint32_t* bytes) {
    uint32_t state = request.state.load(std::memory_order_acquire);
    if (state == kRequestIdle) return kInvalidParameter;
    if (state == kRequestPending) {
        if (!wait) return kIncomplete;
        std::unique_lock<std::mutex> lock(CompletionMutex());
        WaitUntil(lock, CompletionCv(), std::numeric_limits<uint64_t>::max(),
                  [&] { return !request.IsPending(); });
    }
    if (bytes) *bytes = request.bytes;
    return request.error;
}

void BeginRequest(Request& request) {
    request.error = 0;
    request.bytes = 0;
    if (request.event) request.event->Reset();
    request.state.store(kRequestPending, std::memory_order_release);
}

void CompleteRequest(Request& request, uint32_t error, uint32_t bytes) {
    Event* event = request.event;
    {
        std::lock_guard<std::mutex> lock(CompletionMutex());
        request.error = error;
        request.bytes = bytes;
        request.state.store(kRequestComplete, std::memory_order_release);
    }
    CompletionCv().notify_all();
    // The owner may reuse the request once it sees it complete; the event pointer was taken first.
    if (event) event->Set();
}

FireBus* InstallBus(FireBus* bus) {
    FireBus* previous = nullptr;
    {
        Layer& layer = TheLayer();
        std::lock_guard<std::mutex> lock(layer.mutex);
        previous = layer.bus;
        if (bus) bus->BindLayer(&BeginRequest, &CompleteRequest);
        layer.bus = bus;
    }
    if (previous) previous->Subscribe(nullptr);
    if (bus) {
        devices::RegisterSetupApiModule();
        bus->Subscribe(&devices::BroadcastDeviceNotice);
    }
    return previous;
}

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

FireBus* InstalledBus() {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    return layer.bus;
}

uint32_t OpenHandleCount() {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    return uint32_t(layer.open.size());
}

}  // namespace platform::fw1394
