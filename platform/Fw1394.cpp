#include "platform/Fw1394.h"

#include <limits>
#include <mutex>
#include <set>

#include "platform/Devices.h"

namespace Platform::fw1394 {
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

}  // namespace Platform::fw1394
