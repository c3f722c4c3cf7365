#pragma once
// The listeners of one raising object and the one way every event reaches them: a copy of
// the list is walked, a listener removed meanwhile is skipped, one added meanwhile waits for
// the next event, and no lock is held while a listener runs.
#include <algorithm>
#include <mutex>
#include <vector>

namespace TethrixCore {

// For raising objects whose listeners come and go on one thread only.
struct NoListenerLock {
    void lock() {}
    void unlock() {}
};

template <class Listener, class Mutex = NoListenerLock>
class FanOut {
public:
    using Snapshot = std::vector<Listener*>;

    FanOut() = default;
    FanOut(const FanOut&) = delete;
    FanOut& operator=(const FanOut&) = delete;

    // False, and nothing changes, for a null listener or one already present.
    bool Add(Listener* listener) {
        if (listener == nullptr) return false;
        std::lock_guard<Mutex> lock(mutex_);
        if (Find(listener) != listeners_.end()) return false;
        listeners_.push_back(listener);
        return true;
    }

    // False, and nothing changes, when the listener is absent; the others keep their order.
    bool Remove(Listener* listener) {
        std::lock_guard<Mutex> lock(mutex_);
        const auto found = Find(listener);
        if (found == listeners_.end()) return false;
        listeners_.erase(found);
        return true;
    }

    bool Contains(Listener* listener) const {
        std::lock_guard<Mutex> lock(mutex_);
        return Find(listener) != listeners_.end();
    }

    Snapshot Copy() const {
        std::lock_guard<Mutex> lock(mutex_);
        return listeners_;
    }

    // call(listener) for every listener of a copy taken now that is still registered.
    template <class Call>
    void Raise(Call&& call) const {
        RaiseOver(Copy(), call);
    }

    // The same over a copy the caller took earlier (several passes over one copy).
    template <class Call>
    void RaiseOver(const Snapshot& snapshot, Call&& call) const {
        for (Listener* listener : snapshot) {
            if (listener != nullptr && Contains(listener)) call(listener);
        }
    }

    // Like Raise, but stops at the first listener whose call answers true; answers whether one did.
    template <class Call>
    bool RaiseUntil(Call&& call) const {
        for (Listener* listener : Copy()) {
            if (listener != nullptr && Contains(listener) && call(listener)) return true;
        }
        return false;
    }

private:
    typename std::vector<Listener*>::const_iterator Find(Listener* listener) const {
        return std::find(listeners_.begin(), listeners_.end(), listener);
    }

    mutable Mutex mutex_;
    std::vector<Listener*> listeners_;
};

}  // namespace TethrixCore
