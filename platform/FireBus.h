#pragma once
// The backend behind the IEEE-1394 kernel-driver layer (platform/Fw1394.h). Only the
// simulated bus implements it today; it is installed with fw1394::InstallBus.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform::fw1394 {

using Handle = uint32_t;
struct RangeRecord;
struct Request;

// One camera's device interface as the bus lists it.
struct DeviceInterface {
    std::string path;       // e.g. "sim1394#cam3#{6EC46377-81C0-4739-881F-4F36EE329D66}"
    uint32_t instance = 0;  // device instance number (the camera's driver id)
};

// Arrival (0x8000) or removal (0x8004) of a device interface.
using BusNoticeSink = std::function<void(uint32_t event, const std::string& path)>;

// How a layer starts and completes a request (fw1394::BeginRequest and CompleteRequest).
using RequestBegin = void (*)(Request& request);
using RequestComplete = void (*)(Request& request, uint32_t error, uint32_t bytes);

class FireBus {
public:
    virtual ~FireBus() = default;

    // The device interfaces present now.
    virtual std::vector<DeviceInterface> Enumerate() = 0;
    // Binds `handle` (new, never 0) to the device at `path`: 0, or 2 for an unknown or removed path.
    virtual uint32_t Open(const std::string& path, Handle handle) = 0;
    // Unbinds the handle; its pending requests complete with 995 and its ranges are withdrawn.
    virtual void Close(Handle handle) = 0;
    // Each returns 0 (request complete), 997 (pending) or a Win32 code (request untouched).
    // A read's buffer must stay valid until the request completes; a write's is copied.
    virtual uint32_t Read(Handle handle, uint64_t address, void* buffer, uint32_t length, Request& request) = 0;
    virtual uint32_t Write(Handle handle, uint64_t address, const void* buffer, uint32_t length, Request& request) = 0;
    virtual uint32_t Control(Handle handle, uint32_t ioctl, RangeRecord* range, Request* request) = 0;
    // The one sink that hears arrivals and removals (an empty sink stops them).
    virtual void Subscribe(BusNoticeSink sink) = 0;

    // InstallBus hands the bus the request routines of the layer it goes into, so that the
    // layer's waiters hear every completion even when the bus was built in a module with a
    // copy of the layer of its own (the simulated studio). A bus that was never installed
    // uses the routines of the layer it was built with.
    void BindLayer(RequestBegin begin, RequestComplete complete);

protected:
    // A request starts and completes in the layer the bus is installed in.
    void BeginRequest(Request& request);
    void CompleteRequest(Request& request, uint32_t error, uint32_t bytes);

private:
    std::atomic<RequestBegin> begin_{nullptr};
    std::atomic<RequestComplete> complete_{nullptr};
};

}  // namespace Platform::fw1394
