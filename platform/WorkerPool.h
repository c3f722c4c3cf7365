#pragma once
// A fixed set of worker threads for render work. A pool of size n runs work on the caller's
// thread plus n - 1 workers; a pool of size 1 has no worker and runs everything on the caller's
// thread, in order.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

class WorkerPool {
public:
    // Sizes below 1 count as 1.
    explicit WorkerPool(uint32_t size);
    // Waits for the tasks already queued, then ends the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    uint32_t Size() const { return size_; }

    // Calls fn(begin, end) for consecutive ranges of [0, count), each `grain` long except the
    // last, and returns when every range is done. The caller's thread takes ranges too, so a
    // call made from inside a worker always completes. The first exception thrown by fn is
    // rethrown here after the other ranges have finished.
    void ParallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& fn);

    // Runs the task on a worker (on the caller's thread, before returning, in a pool of size 1).
    // A worker must not wait on the future of a task queued after its own.
    std::future<void> Submit(std::function<void()> task);

    // The render pool of the process, made at first use with ConfiguredSize().
    static WorkerPool& Shared();

    // Told of each range a ParallelFor runs, on the thread that runs it, before it runs.
    using RangeObserver = void (*)(size_t begin, size_t end);
    // Sets the observer of every pool's ranges (null: none); in platform/testing.
    static void SetRangeObserverForTesting(RangeObserver observer);
    // TETHRIX_RENDER_THREADS when it holds a whole number from 1 to 64, else the smaller of the
    // processor count and 8.
    static uint32_t ConfiguredSize();

private:
    void WorkerLoop();
    void Enqueue(std::function<void()> job);

    const uint32_t size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace Platform
