#pragma once
// The kernel-driver interface of the IEEE-1394 camera driver "Wirelux": devices opened by
// path, asynchronous reads and writes at 48-bit bus addresses, host buffers exposed to the
// device, waits for device writes and for bus resets. Request records stand in for
// overlapped I/O. Every call returns 0, 997 (pending) or a Win32 code.
//
// Guarantees of the layer (whatever backend serves it):
// - handles are 32-bit ids, never 0, never reused; a path may be open several times;
// - Close completes the handle's pending requests with 995; Withdraw completes the
//   WaitWrites inside the withdrawn range with 995;
// - an exposed buffer is written by the device until it is withdrawn;
// - a WaitWrite completes once per 32-byte device write at its address: the 32 bytes are
//   copied to the record's own buffer (which may differ from the exposed one) and to the
//   exposed buffer; status writes (to ranges exposed with mode word 1 = 2) that find no
//   WaitWrite queue up to 64 per range, later ones are dropped and counted, and a WaitWrite
//   posted later takes the oldest at once (result 0);
// - a bus reset completes every WaitReset and leaves WaitWrite requests pending;
// - after an unplug, pending requests complete with 1167, later calls fail at once with 1167
//   and Open of the old path gives 2.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Event.h"
#include "platform/FireBus.h"

namespace Platform::fw1394 {

constexpr uint32_t kIoctlExpose = 0x22200C;     // expose a host buffer to the device
constexpr uint32_t kIoctlWithdraw = 0x222010;   // withdraw it
constexpr uint32_t kIoctlWaitWrite = 0x22206C;  // complete on a 32-byte device write there
constexpr uint32_t kIoctlWaitReset = 0x222030;  // complete on the next bus reset (no record)

constexpr uint32_t kPending = 997;          // ERROR_IO_PENDING
constexpr uint32_t kIncomplete = 996;       // ERROR_IO_INCOMPLETE (GetResult without waiting)
constexpr uint32_t kAborted = 995;          // ERROR_OPERATION_ABORTED
constexpr uint32_t kNotConnected = 1167;    // ERROR_DEVICE_NOT_CONNECTED
constexpr uint32_t kNoSuchDevice = 2;       // ERROR_FILE_NOT_FOUND
constexpr uint32_t kInvalidHandle = 6;      // ERROR_INVALID_HANDLE
constexpr uint32_t kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr uint32_t kUnknownAddress = 1117;  // ERROR_IO_DEVICE

constexpr uint32_t kMaxQueuedWritesPerRange = 64;

// The driver's range record (buffered in and out).
struct RangeRecord {
    uint32_t length = 0;
    uint16_t addressHigh = 0;
    uint16_t zero = 0;
    uint32_t addressLow = 0;
    uint32_t mode1 = 0;
    uint32_t mode2 = 0;
    uint32_t reserved = 0;
    void* buffer = nullptr;

    uint64_t Address() const { return (uint64_t(addressHigh) << 32) | addressLow; }
};
static_assert(sizeof(RangeRecord) == 32);
static_assert(offsetof(RangeRecord, addressHigh) == 4 && offsetof(RangeRecord, addressLow) == 8);
static_assert(offsetof(RangeRecord, mode1) == 12 && offsetof(RangeRecord, mode2) == 16);
static_assert(offsetof(RangeRecord, buffer) == 24);

enum RequestState : uint32_t { kRequestIdle = 0, kRequestPending = 1, kRequestComplete = 2 };

// One asynchronous operation. It must stay where it is until it completes; its event
// (optional) is reset when the operation starts and set when it completes.
struct Request {
    Request() = default;
    explicit Request(Event* completion) : event(completion) {}
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    bool IsPending() const { return state.load(std::memory_order_acquire) == kRequestPending; }

    Event* event = nullptr;
    std::atomic<uint32_t> state{kRequestIdle};
    uint32_t error = 0;  // valid once complete
    uint32_t bytes = 0;  // valid once complete
};

// 48-bit bus address from its high 16 and low 32 bits.
constexpr uint64_t BusAddress(uint16_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }

uint32_t Open(const std::string& path, Handle* handle);
uint32_t Close(Handle handle);
uint32_t Read(Handle handle, uint64_t address, void* buffer, uint32_t length, Request& request);
uint32_t Write(Handle handle, uint64_t address, const void* buffer, uint32_t length, Request& request);
// `range` may be null for WaitReset; `request` may be null for Expose and Withdraw.
uint32_t Control(Handle handle, uint32_t ioctl, RangeRecord* range, Request* request);
// The request's result. Without `wait` a pending request gives 996; with it the call
// waits (on the platform clock) until the request completes. 87 for a request never started.
uint32_t GetResult(Handle handle, Request& request, bool wait, uint32_t* bytes);

// --- for backends -------------------------------------------------------------------
// Marks a request started (pending, event reset).
void BeginRequest(Request& request);
// Completes a request: stores the result, sets its event, wakes GetResult.
void CompleteRequest(Request& request, uint32_t error, uint32_t bytes);

// Installs the backend (nullptr removes it); returns the previous one. Installing also
// registers the built-in "Setupapi.dll" module, routes the bus's notices to
// Platform::devices and has the bus start and complete its requests here (FireBus::BindLayer).
// Without a backend, Open gives 2 and the bus lists no device.
FireBus* InstallBus(FireBus* bus);
FireBus* InstalledBus();

// The number of handles open now (for teardown checks).
uint32_t OpenHandleCount();

class ScopedFireBus {
public:
    explicit ScopedFireBus(FireBus& bus) : previous_(InstallBus(&bus)) {}
    ~ScopedFireBus() { InstallBus(previous_); }
    ScopedFireBus(const ScopedFireBus&) = delete;
    ScopedFireBus& operator=(const ScopedFireBus&) = delete;

private:
    FireBus* previous_;
};

}  // namespace Platform::fw1394
