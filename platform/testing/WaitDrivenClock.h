#pragma once
// A test clock whose time moves whenever the thread that drives it has to wait, for suites
// in which one thread talks to simulated devices synchronously (the SCSI path).
//
// - Sleeps and busy waits advance it by their own length.
// - A wait that would block jumps it to the earlier of the wait's deadline and the next
//   scheduled action; a wait without a deadline and with nothing scheduled polls in real
//   time, so another thread may still end it.
// - Scheduled actions (a simulated device's delayed answers) run on the waiting thread at
//   their due time, in due order, with no lock of the clock held: they may schedule more.
// Time never moves while nobody waits, so every run of a suite sees the same timeline.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Clock.h"

namespace Platform {

class WaitDrivenClock final : public Clock {
public:
    explicit WaitDrivenClock(uint64_t startMs = 1000, int64_t wallSeconds = 1700000000);

    uint64_t NowMs() override;
    int64_t WallSeconds() override;
    void SleepMs(uint32_t ms) override { RunUntil(NowMs() + ms); }
    void BusyWaitMs(uint32_t ms) override { RunUntil(NowMs() + ms); }
    bool IsVirtual() const override { return true; }
    bool AdvanceForWait(uint64_t deadline) override;

    // Runs `action` once the clock reaches `dueMs`; returns an id for Cancel.
    uint64_t Schedule(uint64_t dueMs, std::function<void()> action);
    // False when the action already ran or was cancelled.
    bool Cancel(uint64_t id);
    size_t ScheduledCount();
    // Moves the clock to `targetMs`, running every action due on the way.
    void RunUntil(uint64_t targetMs);

    // The installed clock when it is a WaitDrivenClock, else null.
    static WaitDrivenClock* Installed();

private:
    // Takes the earliest action due at or before `limit` and moves the clock to its time.
    bool TakeDue(uint64_t limit, std::function<void()>* action);

    std::mutex mutex_;
    uint64_t nowMs_;
    uint64_t startMs_;
    int64_t wallStart_;
    uint64_t nextId_ = 1;
    std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> actions_;  // (due, id)
};

}  // namespace Platform
