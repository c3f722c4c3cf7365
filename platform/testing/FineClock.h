#pragma once
// A test clock kept in microseconds, which moves only when told to (FakeClock keeps whole
// milliseconds), and the sleep to a microsecond of whatever clock is in force.
#include <cstdint>
#include <mutex>

#include "platform/Clock.h"

namespace Platform {

class FineClock final : public Clock {
public:
    explicit FineClock(uint64_t startMs = 1000, int64_t wallSeconds = 1700000000);
    uint64_t NowMs() override;
    uint64_t NowUs() override;
    int64_t WallSeconds() override;
    // Sleeps and busy waits advance it by their own length and return at once.
    void SleepMs(uint32_t ms) override { AdvanceUs(uint64_t{ms} * 1000u); }
    void BusyWaitMs(uint32_t ms) override { AdvanceUs(uint64_t{ms} * 1000u); }
    bool IsVirtual() const override { return true; }
    void AdvanceUs(uint64_t us);
    // Moves the clock to `us` when that is later than now.
    void AdvanceToUs(uint64_t us);

private:
    std::mutex mutex_;
    uint64_t nowUs_;
    uint64_t startUs_;
    int64_t wallStart_;
};

// Sleeps until the current clock's microseconds reach `us`: to the microsecond on the real clock
// and on a FineClock, to the next whole millisecond on a clock that keeps milliseconds.
void SleepUntilUs(uint64_t us);

}  // namespace Platform
