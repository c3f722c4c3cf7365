#pragma once
// The listeners of one raising object and the one way every event reaches them: a copy of
// the list is walked, a listener removed meanwhile is skipped, one added meanwhile waits for
// the next event, and no lock is held while a listener runs.
//
// With a real lock, events may come on other threads than removals. Remove then waits until
// no other thread is inside a call of that listener, so that a listener may be destroyed as
// soon as it is removed; a listener that removes itself during its own call does not wait.
//
// That wait makes one use a deadlock, which callers must avoid: a listener's call that removes
// another listener which may at the same moment be running on another thread, whose call in
// turn removes the first (thread A, inside Y's call, removes X while thread B, inside X's call,
// removes Y: each waits for the other's call to end). A listener's call may remove itself, or
// listeners whose calls never run on another thread; a removal of another that may race is
// posted to a thread that is inside no call.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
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
    // Returns once no other thread is inside a call of the listener.
    bool Remove(Listener* listener) {
        std::unique_lock<Mutex> lock(mutex_);
        const auto found = Find(listener);
        if (found == listeners_.end()) return false;
        listeners_.erase(found);
        if constexpr (kThreaded) {
            const std::thread::id self = std::this_thread::get_id();
            callEnded_.wait(lock, [&] {
                return std::none_of(inFlight_.begin(), inFlight_.end(),
                                    [&](const Call& call) { return call.listener == listener && call.thread != self; });
            });
        }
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
        for (Listener* listener : snapshot) CallIfRegistered(listener, call);
    }

    // Like Raise, but stops at the first listener whose call answers true; answers whether one did.
    template <class Call>
    bool RaiseUntil(Call&& call) const {
        for (Listener* listener : Copy()) {
            bool answered = false;
            CallIfRegistered(listener, [&](Listener* registered) { answered = call(registered); });
            if (answered) return true;
        }
        return false;
    }

private:
    static constexpr bool kThreaded = !std::is_same_v<Mutex, NoListenerLock>;

    struct Call {
        const Listener* listener;
        std::thread::id thread;
    };

    // Checks the registration and marks the call in flight under one hold of the lock, so that
    // a removal either comes first (no call) or waits for this call to end.
    template <class Fn>
    void CallIfRegistered(Listener* listener, Fn&& fn) const {
        if (listener == nullptr) return;
        if constexpr (kThreaded) {
            {
                std::lock_guard<Mutex> lock(mutex_);
                if (Find(listener) == listeners_.end()) return;
                inFlight_.push_back(Call{listener, std::this_thread::get_id()});
            }
            struct EndOfCall {
                const FanOut& fanOut;
                const Listener* listener;
                ~EndOfCall() { fanOut.EndCall(listener); }
            } endOfCall{*this, listener};
            fn(listener);
        } else {
            if (Contains(listener)) fn(listener);
        }
    }

    void EndCall(const Listener* listener) const {
        {
            std::lock_guard<Mutex> lock(mutex_);
            const std::thread::id self = std::this_thread::get_id();
            const auto found = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const Call& call) {
                return call.listener == listener && call.thread == self;
            });
            if (found != inFlight_.end()) inFlight_.erase(found);
        }
        callEnded_.notify_all();
    }

    typename std::vector<Listener*>::const_iterator Find(Listener* listener) const {
        return std::find(listeners_.begin(), listeners_.end(), listener);
    }

    mutable Mutex mutex_;
    std::vector<Listener*> listeners_;
    // The calls running now, each with its thread; only with a real lock.
    mutable std::vector<Call> inFlight_;
    mutable std::condition_variable_any callEnded_;
};

}  // namespace TethrixCore
