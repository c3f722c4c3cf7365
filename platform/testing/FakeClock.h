#pragma once
// A clock that moves only when told to, for tests and the tools that drive simulators. It is
// written out here whole, so that it is compiled only into what uses it and never into the
// product's libraries.
#include <cstdint>
#include <mutex>

#include "platform/Clock.h"

namespace Platform {

// Sleeps and busy waits advance it by their own length and return at once; Advance wakes every
// timed wait whose deadline passed.
class FakeClock final : public Clock {
public:
    explicit FakeClock(uint64_t startMs = 1000, int64_t wallSeconds = 1700000000)
        : nowMs_(startMs), startMs_(startMs), wallStart_(wallSeconds) {}

    uint64_t NowMs() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return nowMs_;
    }

    int64_t WallSeconds() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return wallStart_ + int64_t((nowMs_ - startMs_) / 1000u);
    }

    void SleepMs(uint32_t ms) override { Advance(ms); }
    void BusyWaitMs(uint32_t ms) override { Advance(ms); }
    bool IsVirtual() const override { return true; }

    void Advance(uint64_t ms) {
        std::lock_guard<std::mutex> lock(mutex_);
        nowMs_ += ms;
    }

    void SetWallSeconds(int64_t seconds) {
        std::lock_guard<std::mutex> lock(mutex_);
        wallStart_ = seconds - int64_t((nowMs_ - startMs_) / 1000u);
    }

private:
    std::mutex mutex_;
    uint64_t nowMs_;
    uint64_t startMs_;
    int64_t wallStart_;
};

}  // namespace Platform
