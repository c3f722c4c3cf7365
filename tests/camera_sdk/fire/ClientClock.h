#pragma once
// A clock for the tests of the IEEE-1394 stack whose client (the test's thread) waits for the bus.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>

#include "camera_sdk/testing/Sbp2InitiatorProbe.h"
#include "platform/Clock.h"
#include "sim/fire/SimFireBus.h"

namespace TethrixSdk {

// A clock in microseconds that moves only while the test's thread (the client's) waits, and only
// once every status thread has handled what reached it: to the bus's next due work, which it then
// runs, or, once a test lets time-outs pass, to the wait's deadline when nothing falls due before
// it (a test lets them pass only while every answer it waits for comes from the bus or a status
// thread, never while a thread starts). Sleeps on the client's thread (its own work) move it by
// their length while the bus goes on with what falls due meanwhile, as a camera does while the
// computer works. So every run sees the same timeline, however the machine schedules the threads.
class ClientClock final : public Platform::Clock {
public:
    ClientClock(simfire::SimFireBus& bus, uint64_t startMs) : bus_(bus), nowUs_(startMs * 1000u) {}

    uint64_t NowMs() override { return NowUs() / 1000u; }
    uint64_t NowUs() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return nowUs_;
    }
    int64_t WallSeconds() override { return 1700000000 + int64_t(NowUs() / 1000000u); }
    void SleepMs(uint32_t ms) override {
        const uint64_t end = NowUs() + uint64_t{ms} * 1000u;
        while (std::this_thread::get_id() == client_) {
            while (!Sbp2InitiatorProbe::StatusThreadsCaughtUp()) std::this_thread::yield();
            const uint64_t due = bus_.NextDueUs();
            if (due > end) break;
            MoveTo(due);
            bus_.Pump();
        }
        MoveTo(end);
    }
    void BusyWaitMs(uint32_t ms) override { SleepMs(ms); }
    bool IsVirtual() const override { return true; }
    void LetTimeOutsPass(bool pass) { timeOutsPass_ = pass; }
    bool AdvanceForWait(uint64_t deadline) override {
        if (std::this_thread::get_id() != client_ || !Sbp2InitiatorProbe::StatusThreadsCaughtUp()) return false;
        const uint64_t due = bus_.NextDueUs();
        if (due == std::numeric_limits<uint64_t>::max() || due / 1000u > deadline) {
            if (!timeOutsPass_.load() || deadline == std::numeric_limits<uint64_t>::max()) return false;
            MoveTo(deadline * 1000u);
            return true;
        }
        MoveTo(due);
        bus_.Pump();
        return true;
    }

private:
    void MoveTo(uint64_t us) {
        std::lock_guard<std::mutex> lock(mutex_);
        nowUs_ = std::max(nowUs_, us);
    }

    simfire::SimFireBus& bus_;
    const std::thread::id client_ = std::this_thread::get_id();
    std::mutex mutex_;
    uint64_t nowUs_;
    std::atomic<bool> timeOutsPass_{false};
};

}  // namespace TethrixSdk
