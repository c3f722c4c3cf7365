#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <new>

namespace Platform {
namespace {

class RealClock final : public Clock {
public:
    uint64_t NowMs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    }
    uint64_t NowUs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
    }
    int64_t WallSeconds() override { return int64_t(std::time(nullptr)); }
    void SleepMs(uint32_t ms) override {
        timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
        }
    }
    void BusyWaitMs(uint32_t ms) override { SleepMs(ms); }
};

// Never destroyed: objects destroyed at exit (a trace object that times the whole program)
// may still read the clock.
RealClock& TheRealClock() {
    alignas(RealClock) static unsigned char storage[sizeof(RealClock)];
    static RealClock* const clock = new (storage) RealClock;
    return *clock;
}

std::atomic<Clock*> g_installedClock{nullptr};

// How long a wait on a virtual clock sleeps in real time before it looks at the clock again.
constexpr auto kVirtualPoll = std::chrono::milliseconds(1);

}  // namespace

Clock& Clock::Current() {
    Clock* c = g_installedClock.load(std::memory_order_acquire);
    return c ? *c : TheRealClock();
}

Clock* Clock::Install(Clock* clock) { return g_installedClock.exchange(clock, std::memory_order_acq_rel); }

uint64_t DeadlineAfter(uint32_t ms) {
    if (ms == kInfinite) return std::numeric_limits<uint64_t>::max();
    return NowMs() + ms;
}

bool WaitStepUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint64_t deadline,
                   bool (*ready)(void* context), void* context) {
    Clock& clock = Clock::Current();
    const uint64_t now = clock.NowMs();
    if (now >= deadline) return false;
    if (clock.IsVirtual()) {
        lock.unlock();
        const bool moved = clock.AdvanceForWait(deadline);
        lock.lock();
        if (!moved && !ready(context)) cv.wait_for(lock, kVirtualPoll);
    } else if (deadline == std::numeric_limits<uint64_t>::max()) {
        cv.wait(lock);
    } else {
        cv.wait_for(lock, std::chrono::milliseconds(deadline - now));
    }
    return true;
}

}  // namespace Platform
