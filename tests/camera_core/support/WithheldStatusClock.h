#pragma once
// A test clock for the SDK's IEEE-1394 stack on the simulated bus. It moves only by sleeps and
// busy waits, as the platform's FakeClock does, and in one more way: a wait for an answer that
// the simulated camera withheld by its fault script (a dropped status) jumps to its deadline at
// once, for nothing else would end it. Every other wait is ended by another thread of the test
// in real time while the clock stands, so a run gives the same timeline whatever the load. A
// wait while the status threads still have answers to take is such a wait (a read queued before
// the one whose status was withheld waits for its own answer first): the jump waits until they
// have taken them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

#include "camera_sdk/testing/Sbp2InitiatorProbe.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "sim/fire/SimFireBus.h"

namespace coretest {

class WithheldStatusClock final : public Platform::Clock {
public:
    explicit WithheldStatusClock(simfire::SimFireBus& bus, uint64_t startMs = 1000, int64_t wallSeconds = 1700000000)
        : bus_(bus), nowMs_(startMs), startMs_(startMs), wallStart_(wallSeconds) {}

    uint64_t NowMs() override {
        std::lock_guard<std::mutex> hold(mutex_);
        return nowMs_;
    }
    int64_t WallSeconds() override {
        std::lock_guard<std::mutex> hold(mutex_);
        return wallStart_ + int64_t((nowMs_ - startMs_) / 1000u);
    }
    void SleepMs(uint32_t ms) override { Advance(ms); }
    void BusyWaitMs(uint32_t ms) override { Advance(ms); }
    bool IsVirtual() const override { return true; }
    bool AdvanceForWait(uint64_t deadline) override {
        if (deadline == std::numeric_limits<uint64_t>::max()) return false;
        if (!TethrixSdk::Sbp2InitiatorProbe::StatusThreadsCaughtUp()) return false;
        const uint32_t withheld = bus_.Counters().withheldStatuses;
        std::lock_guard<std::mutex> hold(mutex_);
        if (withheld <= waitedOut_) return false;
        waitedOut_ = withheld;
        nowMs_ = std::max(nowMs_, deadline);
        return true;
    }
    void Advance(uint64_t ms) {
        std::lock_guard<std::mutex> hold(mutex_);
        nowMs_ += ms;
    }

private:
    simfire::SimFireBus& bus_;
    std::mutex mutex_;
    uint64_t nowMs_;
    uint64_t startMs_;
    int64_t wallStart_;
    // The withheld statuses whose waits were ended.
    uint32_t waitedOut_ = 0;
};

}  // namespace coretest
