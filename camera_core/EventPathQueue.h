#pragma once
// The paths one kind of plug-in camera event queued between two polls. The plug-in's thread
// appends; the poll takes the whole queue at once and, when a listener throws, puts the
// undelivered rest back in front of what arrived meanwhile. The lock is held only for those
// steps, never while a listener runs; an idle poll takes no lock at all.
#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

namespace TethrixCore {

class EventPathQueue {
public:
    void Append(std::string path) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(std::move(path));
        pending_.store(true);
    }

    // Everything queued so far, oldest first; the queue is empty afterwards. A path appended
    // while this runs is taken now or by the next call.
    std::deque<std::string> TakeAll() {
        std::deque<std::string> taken;
        if (!pending_.exchange(false)) return taken;
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(paths_);
        return taken;
    }

    void PutBackInFront(std::deque<std::string>&& rest) {
        if (rest.empty()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.insert(paths_.begin(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        pending_.store(true);
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.clear();
        pending_.store(false);
    }

private:
    std::mutex mutex_;
    std::deque<std::string> paths_;
    std::atomic<bool> pending_{false};
};

}  // namespace TethrixCore
