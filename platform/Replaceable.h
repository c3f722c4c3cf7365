#pragma once
// A value that stands in for an answer of the system while it is set, guarded for any thread:
// the platform reads a copy, a caller puts another in place and gets the one it replaced. Until
// the first replacement (as in the program) a read is one relaxed load and takes no lock.
#include <atomic>
#include <mutex>
#include <utility>

namespace Platform {

template <class T>
class Replaceable {
public:
    T Current() const {
        if (!replaced_.load(std::memory_order_relaxed)) return T{};
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }

    T Exchange(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(value_, value);
        replaced_.store(true, std::memory_order_relaxed);
        return value;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
    // Set by the first Exchange and never cleared: from then on every read takes the lock.
    std::atomic<bool> replaced_{false};
};

}  // namespace Platform
