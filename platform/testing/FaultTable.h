#pragma once
// The faults that tests arm against one kind of platform call, shared by the scoped fault
// injectors. A fault lets `skip` matching calls pass, then fails the next `times` of them
// (for ever when negative) and counts the calls it failed. Calls ask without taking the lock
// while no fault is armed, so the checks cost nothing outside the tests that use them.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform {

// `Rule` is what a fault matches calls by; the caller's predicate reads it.
template <typename Rule>
class FaultTable {
public:
    static constexpr int kForEver = -1;

    // The id of the new fault.
    int Add(Rule rule, int32_t code, int times, int skip) {
        std::lock_guard<std::mutex> lock(mutex_);
        const int id = nextId_++;
        faults_.push_back(Fault{id, std::move(rule), code, times, skip, 0});
        armed_.store(true, std::memory_order_release);
        return id;
    }

    void Remove(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(faults_, [id](const Fault& f) { return f.id == id; });
        armed_.store(!faults_.empty(), std::memory_order_release);
    }

    // How many calls the fault has failed so far; 0 once it is gone.
    int Hits(int id) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(faults_.begin(), faults_.end(), [id](const Fault& f) { return f.id == id; });
        return it == faults_.end() ? 0 : it->hits;
    }

    bool Armed() const { return armed_.load(std::memory_order_acquire); }

    // The code of the first fault still to fail whose rule `matches` the call, or 0: a fault
    // still skipping lets the call pass.
    template <typename Match>
    int32_t Take(Match&& matches) {
        if (!Armed()) return 0;
        std::lock_guard<std::mutex> lock(mutex_);
        for (Fault& fault : faults_) {
            if (fault.remaining == 0 || !matches(fault.rule)) continue;
            if (fault.skip > 0) {
                --fault.skip;
                return 0;
            }
            if (fault.remaining > 0) --fault.remaining;
            ++fault.hits;
            return fault.code;
        }
        return 0;
    }

private:
    struct Fault {
        int id;
        Rule rule;
        int32_t code;
        int remaining;  // < 0: for ever
        int skip;
        int hits;
    };

    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    int nextId_ = 1;
    std::atomic<bool> armed_{false};
};

}  // namespace Platform
