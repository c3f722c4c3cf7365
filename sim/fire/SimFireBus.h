#pragma once
// A simulated IEEE-1394 bus behind Platform::fw1394, with the "Setupapi.dll" listing and the
// arrival and removal notices.
//
// Scripting it from a test:
//   simfire::SimFireBus bus;                      // or ScopedSimFireBus, which installs it
//   Platform::fw1394::ScopedFireBus installed(bus);
//   uint32_t cam = bus.Plug(config);              // posts 0x8000 with bus.DevicePath(cam)
//   bus.Event(cam, 4);  bus.Flood(cam, 300);      // unsolicited statuses (queued until armed)
//   bus.InsertCard(cam, 1);  bus.RemoveCard(cam, 0);
//   bus.BusReset();  bus.Unplug(cam);             // 0x8004; handles fail with 1167
//   bus.WithCamera(cam, [](SimFireCamera& c) { ... c.Fs(), c.Properties(), c.Target() ... });
//   CameraConfig::faults holds the fault script ({match, action, times}, FaultRule.h);
//   AddFault(cam, rule) adds a rule to a plugged camera.
//
// Timing: device work (ORB fetch, data phase, statuses) is scheduled in microseconds of the
// platform clock: now + the opcode's latency (CameraConfig::opcodeLatencyMs, default 0) + the
// time its data takes on the bus (CameraConfig::bytesPerSecond). With `inline`
// pumping (the default) whatever is due runs before each host call returns, so on a
// FakeClock everything with latency 0 happens at once and deterministically; work with a
// latency runs at the first host call or Pump() after the clock reached it. A link thread
// (StartLinkThread) runs due work by itself, for hosts that block on a wait meanwhile.
// The opcode's latency counts from the ORB fetch, which itself is due at the ORB_POINTER
// write. SetHostLatencyMs(n) makes host reads and writes return 997 and complete n ms later.
//
// Device addressing: the camera writes a status to whichever open handle exposed the
// address, so two hosts on one camera use different range ids. 32-byte device writes to a
// range exposed with mode word 1 = 2 are statuses: they complete one WaitWrite (copied to
// its record's buffer) or queue (64 per range).
//
// The transcript holds one line per bus event, stamped with the clock's ms (unless the bus was
// told to keep none); the counters hold what a test checks at teardown.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Fw1394.h"
#include "sim/fire/CameraConfig.h"
#include "sim/fire/SimFireCamera.h"

namespace simfire {

// A host buffer as a handle exposed it.
struct SimExposedRange {
    uint64_t address = 0;
    uint32_t length = 0;
    uint32_t mode1 = 0;
    uint32_t mode2 = 0;
    bool operator==(const SimExposedRange&) const = default;
};

struct SimFireCounters {
    uint32_t openHandles = 0;
    uint32_t exposedRanges = 0;
    uint32_t pendingRequests = 0;
    uint32_t droppedWrites = 0;
    uint32_t droppedStatuses = 0;
    uint32_t withheldStatuses = 0;  // statuses a fault rule dropped: the host times out
    uint32_t busResets = 0;
};

class SimFireBus final : public Platform::fw1394::FireBus {
public:
    SimFireBus();
    ~SimFireBus() override;
    SimFireBus(const SimFireBus&) = delete;
    SimFireBus& operator=(const SimFireBus&) = delete;

    // --- scripting ----------------------------------------------------------------
    // A new camera with a new device instance (never reused); returns its camera id.
    uint32_t Plug(CameraConfig config);
    // False for an unknown id.
    bool Unplug(uint32_t camera);
    void BusReset();
    bool Event(uint32_t camera, uint32_t code, const std::vector<uint8_t>& payload = {});
    bool Flood(uint32_t camera, uint32_t count);
    bool InsertCard(uint32_t camera, uint32_t card);
    bool RemoveCard(uint32_t camera, uint32_t card);
    bool AddFault(uint32_t camera, const FaultRule& rule);
    // Runs `use` on the camera under the bus's lock; false for an unknown id.
    bool WithCamera(uint32_t camera, const std::function<void(SimFireCamera&)>& use);
    std::string DevicePath(uint32_t camera);
    uint32_t Instance(uint32_t camera);
    // The camera ids present, in plugging order.
    std::vector<uint32_t> Cameras();

    // A device-side write of the camera into exposed host memory, as its statuses are written.
    bool DeviceWriteForTesting(uint32_t camera, uint64_t address, const void* data, uint32_t length);

    // --- time -----------------------------------------------------------------------
    // Runs the device work due now; returns how many actions ran.
    uint32_t Pump();
    void SetInlinePumping(bool on);
    // With a latency, host reads and writes return 997 and complete (and reach the camera)
    // that many ms later; 0 (the default) completes them at once.
    void SetHostLatencyMs(uint32_t ms);
    // The clock ms of the next scheduled action (the first whole ms it is due by), or UINT64_MAX.
    uint64_t NextDueMs();
    // The clock microseconds of the next scheduled action, or UINT64_MAX.
    uint64_t NextDueUs();
    void StartLinkThread();
    void StopLinkThread();

    // --- observing --------------------------------------------------------------------
    SimFireCounters Counters();
    // The ranges a handle has exposed, in the order it exposed them.
    std::vector<SimExposedRange> ExposedRanges(Platform::fw1394::Handle handle);
    std::vector<std::string> Transcript();
    void ClearTranscript();
    // Whether the bus writes its transcript (it does until told otherwise). The studio's bus,
    // which runs as long as its client and which no one reads, keeps none: a line a command
    // would make its memory grow for ever.
    void KeepTranscript(bool keep);

    // --- FireBus ------------------------------------------------------------------------
    std::vector<Platform::fw1394::DeviceInterface> Enumerate() override;
    uint32_t Open(const std::string& path, Platform::fw1394::Handle handle) override;
    void Close(Platform::fw1394::Handle handle) override;
    uint32_t Read(Platform::fw1394::Handle handle, uint64_t address, void* buffer, uint32_t length,
                  Platform::fw1394::Request& request) override;
    uint32_t Write(Platform::fw1394::Handle handle, uint64_t address, const void* buffer, uint32_t length,
                   Platform::fw1394::Request& request) override;
    uint32_t Control(Platform::fw1394::Handle handle, uint32_t ioctl, Platform::fw1394::RangeRecord* range,
                     Platform::fw1394::Request* request) override;
    void Subscribe(Platform::fw1394::BusNoticeSink sink) override;

private:
    class CameraLink;
    struct Range;
    struct HandleState;
    struct Slot;
    struct Scheduled {
        uint32_t camera = 0;
        std::function<void()> action;
    };

    Slot* FindSlot(uint32_t camera);
    HandleState* LiveHandle(Platform::fw1394::Handle handle, uint32_t* error);
    uint32_t PlugLocked(CameraConfig config);
    bool UnplugLocked(uint32_t camera);
    void BusResetLocked();
    void ScheduleLocked(uint32_t camera, uint64_t delayUs, std::function<void()> action);
    uint32_t PumpLocked();
    void AfterHostCall();
    bool DeviceRead(uint32_t camera, uint64_t address, void* out, uint32_t length);
    bool DeviceWrite(uint32_t camera, uint64_t address, const void* data, uint32_t length);
    void LogLocked(uint32_t camera, const std::string& line);
    void LinkLoop();
    void FinishTransfer(Platform::fw1394::Handle handle, Platform::fw1394::Request* request,
                        const std::function<uint32_t(Sbp2Target&)>& transfer, uint32_t length);

    std::recursive_mutex mutex_;
    std::condition_variable_any wake_;
    std::map<uint32_t, std::unique_ptr<Slot>> slots_;
    std::vector<std::unique_ptr<Slot>> leaving_;  // unplugged while their own work ran
    std::map<Platform::fw1394::Handle, std::unique_ptr<HandleState>> handles_;
    std::multimap<std::pair<uint64_t, uint64_t>, Scheduled> scheduled_;  // (due in us, order)
    uint64_t order_ = 0;
    uint32_t lastCamera_ = 0;
    uint32_t lastInstance_ = 0;
    bool inline_ = true;
    uint32_t hostLatencyMs_ = 0;
    int pumping_ = 0;
    Platform::fw1394::BusNoticeSink sink_;
    SimFireCounters counters_;
    std::vector<std::string> transcript_;
    bool keepTranscript_ = true;
    std::thread link_;
    bool stopLink_ = false;
};

}  // namespace simfire
