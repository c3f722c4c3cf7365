#pragma once
// A simulated IEEE-1394 bus on a fake clock, with the helpers the stack's tests share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "camera_sdk/fire/Sbp2Initiator.h"
#include "camera_sdk/testing/Sbp2InitiatorProbe.h"
#include "platform/Clock.h"
#include "platform/Fw1394.h"
#include "platform/NamedMutex.h"
#include "platform/testing/FakeClock.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "tests/support/common/Eventually.h"

namespace TethrixSdk {

// The id the tests open camera files under, and the path of the camera's firmware file.
inline constexpr uint16_t kFileId = 5;
inline constexpr const char* kFirmware = "TLX00042\\FIRMWARE\\FW0302.BIN";

// Moves the fake clock on from another thread while the test thread sits in a time-out: a step
// at a time (to the bus's next due work when that comes first), and only while every status
// thread has handled what reached it and the bus has nothing due, so that a status never waits
// unseen while a time-out passes, however slowly the machine runs the threads.
class ClockDriver {
public:
    ClockDriver(Platform::FakeClock& clock, simfire::SimFireBus& bus, uint32_t stepMs = 100)
        : thread_([this, &clock, &bus, stepMs] {
              while (!stop_.load()) {
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
                  bus.Pump();
                  if (!Sbp2InitiatorProbe::StatusThreadsCaughtUp()) continue;
                  const uint64_t now = clock.NowMs();
                  const uint64_t due = bus.NextDueMs();
                  if (due <= now) continue;
                  clock.Advance(std::min<uint64_t>(stepMs, due - now));
                  bus.Pump();
              }
          }) {}
    ~ClockDriver() {
        stop_ = true;
        thread_.join();
    }
    ClockDriver(const ClockDriver&) = delete;
    ClockDriver& operator=(const ClockDriver&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class FireSimFixture : public ::testing::Test {
protected:
    FireSimFixture() : scopedClock_(clock_) {
        const std::string prefix = "tethrix-fire-test-" + std::to_string(getpid());
        setenv("TETHRIX_IPC_PREFIX", prefix.c_str(), 1);
    }
    ~FireSimFixture() override { Platform::NamedMutex::RemoveForTesting("CindraMutex"); }

    simfire::SimFireBus& Bus() { return bus_.Bus(); }

    uint32_t Plug(simfire::CameraConfig config = {}) { return Bus().Plug(std::move(config)); }

    uint32_t OpenDevice(uint32_t camera) {
        Platform::fw1394::Handle handle = 0;
        EXPECT_EQ(Platform::fw1394::Open(Bus().DevicePath(camera), &handle), 0u);
        return handle;
    }

    // Waits until `done` holds: the status thread runs on its own.
    static bool Eventually(const std::function<bool()>& done) { return testsupport::Eventually(done); }

    void ExpectCleanBus() {
        const simfire::SimFireCounters counters = Bus().Counters();
        EXPECT_EQ(counters.openHandles, 0u);
        EXPECT_EQ(counters.exposedRanges, 0u);
        EXPECT_EQ(counters.pendingRequests, 0u);
        EXPECT_EQ(Platform::fw1394::OpenHandleCount(), 0u);
    }

    uint64_t Now() { return clock_.NowMs(); }

    Platform::FakeClock clock_;
    Platform::ScopedClock scopedClock_;
    simfire::ScopedSimFireBus bus_;
};

}  // namespace TethrixSdk
