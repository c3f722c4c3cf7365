#pragma once
// What a simulated camera may do on the bus: reach exposed host memory, schedule its own
// work, reset the bus, leave it, and log to the transcript. SimFireBus provides it; every
// call happens under the bus's lock.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace simfire {

class FireLink {
public:
    virtual ~FireLink() = default;
    // Reads exposed host memory; false when [address, address + length) is not exposed.
    virtual bool ReadHost(uint64_t address, void* out, uint32_t length) = 0;
    // Writes exposed host memory (a 32-byte write also completes a WaitWrite there);
    // false when the address is not exposed.
    virtual bool WriteHost(uint64_t address, const void* data, uint32_t length) = 0;
    // Runs `action` on the link at the current time plus `delayUs` microseconds.
    virtual void ScheduleUs(uint64_t delayUs, std::function<void()> action) = 0;
    // The same, `delayMs` milliseconds on.
    void Schedule(uint32_t delayMs, std::function<void()> action) {
        ScheduleUs(uint64_t{delayMs} * 1000u, std::move(action));
    }
    virtual void ResetBus() = 0;
    // The camera leaves the bus; with `returnAfterMs` > 0 it comes back as a new instance.
    virtual void LeaveBus(uint32_t returnAfterMs) = 0;
    virtual void Log(const std::string& line) = 0;
    virtual void CountDroppedStatus() = 0;
    // A status the camera withheld by its fault script (the host waits for it in vain).
    virtual void CountWithheldStatus() {}
};

}  // namespace simfire
