#pragma once
// A value that stands in for an answer of the system while it is set, guarded for any thread:
// the platform reads a copy, a caller puts another in place and gets the one it replaced.
#include <mutex>
#include <utility>

namespace Platform {

template <class T>
class Replaceable {
public:
    T Current() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }

    T Exchange(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(value_, value);
        return value;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace Platform
