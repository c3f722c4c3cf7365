#pragma once
// Runs work that must never block (an open of a named pipe, say) on a thread of its own and
// waits for it a bounded time. Work still running then ends the whole test program with a
// message that names it: a regression fails at once instead of holding CI until its time-out,
// and the blocked thread is never joined.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

// Far above what any of these calls takes on a loaded machine, far below a test's time-out.
inline constexpr std::chrono::seconds kNeverBlocksLimit{30};

template <class Work>
void FinishesWithin(std::chrono::milliseconds limit, const std::string& what, Work&& work) {
    struct Done {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    // Shared with the worker, which outlives this call when it blocks.
    auto state = std::make_shared<Done>();
    std::thread worker([state, &work] {
        std::forward<Work>(work)();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
        }
        state->finished.notify_one();
    });
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->finished.wait_for(lock, limit, [&] { return state->done; })) {
        std::fprintf(stderr, "FAILED: %s did not finish within %lld ms: it blocks\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    lock.unlock();
    worker.join();
}

template <class Work>
void FinishesWithin(const std::string& what, Work&& work) {
    FinishesWithin(kNeverBlocksLimit, what, std::forward<Work>(work));
}

}  // namespace testsupport
