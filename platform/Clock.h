#pragma once
// One replaceable clock for every timestamp, sleep and time-out of the program.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>

namespace Platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitTimeout = 258;

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowMs() = 0;  // monotonic milliseconds
    // Monotonic microseconds; a clock that keeps only milliseconds gives them times 1000.
    virtual uint64_t NowUs() { return NowMs() * 1000u; }
    virtual int64_t WallSeconds() = 0;  // seconds since 1970
    virtual void SleepMs(uint32_t ms) = 0;
    virtual void BusyWaitMs(uint32_t ms) = 0;
    virtual bool IsVirtual() const { return false; }
    // Called by a wait that would block until `deadline` (UINT64_MAX: none), with no lock held.
    // A clock that moves by itself while its caller waits runs what falls due up to the
    // deadline and answers true when it moved or ran something; the others answer false.
    virtual bool AdvanceForWait(uint64_t /*deadline*/) { return false; }

    // The clock in force; the real one unless a test installed another.
    static Clock& Current();
    // Installs a clock (nullptr restores the real one); returns the previous one.
    static Clock* Install(Clock* clock);
};

// Milliseconds from the current clock.
inline uint64_t NowMs() { return Clock::Current().NowMs(); }
// The performance counter: microseconds of the current clock.
inline uint64_t PerformanceCounter() { return Clock::Current().NowUs(); }
inline int64_t WallSeconds() { return Clock::Current().WallSeconds(); }
inline void SleepMs(uint32_t ms) { Clock::Current().SleepMs(ms); }
inline void BusyWaitMs(uint32_t ms) { Clock::Current().BusyWaitMs(ms); }

// Deadline in clock milliseconds for a time-out of `ms` (kInfinite never ends).
uint64_t DeadlineAfter(uint32_t ms);

// One wait on `cv` towards `deadline` (UINT64_MAX: never); false once the deadline has
// passed. It may return early: the caller checks its condition again. On a virtual clock the
// lock is let go while the clock may move; `ready(context)` is asked again before the wait, so
// that a signal in that moment is not waited for in real time.
bool WaitStepUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint64_t deadline,
                   bool (*ready)(void* context), void* context);

// Waits on `cv` until `ready()` holds or the clock reaches `deadline` (UINT64_MAX: never).
// Returns ready(). Works on the real and on a virtual clock, and allocates nothing, so a
// wait never fails for want of memory. `ready` may take what it finds (a queued message):
// once it has answered true the wait ends without asking again.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint64_t deadline, Ready&& ready) {
    struct Asked {
        std::remove_reference_t<Ready>& ready;
        bool held = false;
    } asked{ready};
    const auto ask = [](void* context) {
        auto& a = *static_cast<Asked*>(context);
        return a.held = static_cast<bool>(a.ready());
    };
    for (;;) {
        if (ask(&asked)) return true;
        if (!WaitStepUntil(lock, cv, deadline, ask, &asked)) return false;
        if (asked.held) return true;
    }
}

// Installs a clock for the life of the scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(Clock::Install(&clock)) {}
    ~ScopedClock() { Clock::Install(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace Platform
