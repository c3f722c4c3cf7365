#include "platform/testing/WaitDrivenClock.h"

#include <limits>

namespace Platform {

WaitDrivenClock::WaitDrivenClock(uint64_t startMs, int64_t wallSeconds)
    : nowMs_(startMs), startMs_(startMs), wallStart_(wallSeconds) {}

uint64_t WaitDrivenClock::NowMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowMs_;
}

int64_t WaitDrivenClock::WallSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wallStart_ + int64_t((nowMs_ - startMs_) / 1000u);
}

uint64_t WaitDrivenClock::Schedule(uint64_t dueMs, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = nextId_++;
    actions_.emplace(std::make_pair(dueMs, id), std::move(action));
    return id;
}

bool WaitDrivenClock::Cancel(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        if (it->first.second == id) {
            actions_.erase(it);
            return true;
        }
    }
    return false;
}

size_t WaitDrivenClock::ScheduledCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return actions_.size();
}

bool WaitDrivenClock::TakeDue(uint64_t limit, std::function<void()>* action) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (actions_.empty() || actions_.begin()->first.first > limit) return false;
    auto first = actions_.begin();
    if (first->first.first > nowMs_) nowMs_ = first->first.first;
    *action = std::move(first->second);
    actions_.erase(first);
    return true;
}

void WaitDrivenClock::RunUntil(uint64_t targetMs) {
    std::function<void()> action;
    while (TakeDue(targetMs, &action)) action();
    std::lock_guard<std::mutex> lock(mutex_);
    if (targetMs > nowMs_) nowMs_ = targetMs;
}

bool WaitDrivenClock::AdvanceForWait(uint64_t deadline) {
    std::function<void()> action;
    if (TakeDue(deadline, &action)) {
        action();
        return true;
    }
    if (deadline == std::numeric_limits<uint64_t>::max()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (deadline > nowMs_) nowMs_ = deadline;
    return true;
}

WaitDrivenClock* WaitDrivenClock::Installed() { return dynamic_cast<WaitDrivenClock*>(&Clock::Current()); }

}  // namespace Platform
