#include "platform/testing/FineClock.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace Platform {

FineClock::FineClock(uint64_t startMs, int64_t wallSeconds)
    : nowUs_(startMs * 1000u), startUs_(startMs * 1000u), wallStart_(wallSeconds) {}

uint64_t FineClock::NowMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowUs_ / 1000u;
}

uint64_t FineClock::NowUs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowUs_;
}

int64_t FineClock::WallSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wallStart_ + int64_t((nowUs_ - startUs_) / 1000000u);
}

void FineClock::AdvanceUs(uint64_t us) {
    std::lock_guard<std::mutex> lock(mutex_);
    nowUs_ += us;
}

void FineClock::AdvanceToUs(uint64_t us) {
    std::lock_guard<std::mutex> lock(mutex_);
    nowUs_ = std::max(nowUs_, us);
}

void SleepUntilUs(uint64_t us) {
    Clock& clock = Clock::Current();
    if (auto* fine = dynamic_cast<FineClock*>(&clock)) {
        fine->AdvanceToUs(us);
        return;
    }
    if (!clock.IsVirtual()) {
        // The real clock's microseconds are CLOCK_MONOTONIC's.
        const timespec until{time_t(us / 1000000u), long(us % 1000000u) * 1000L};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        return;
    }
    const uint64_t now = clock.NowUs();
    if (us > now) clock.SleepMs(uint32_t(std::min<uint64_t>((us - now + 999u) / 1000u, kInfinite - 1)));
}

}  // namespace Platform
