#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/StandIns.h"
#include "platform/Threads.h"

namespace Platform {

std::atomic<WorkerPool::RangeObserver> stand_ins::parallelRanges{nullptr};

namespace {

void RunRange(const std::function<void(size_t, size_t)>& fn, size_t begin, size_t end) {
    if (const WorkerPool::RangeObserver observer = stand_ins::parallelRanges.load(std::memory_order_relaxed))
        observer(begin, end);
    fn(begin, end);
}

constexpr uint32_t kDefaultMaximum = 8;
constexpr uint32_t kLargestSize = 64;

// One ParallelFor call. Helpers hold it by shared pointer, since a helper may start after the
// caller has taken every range and returned; such a helper claims nothing and leaves.
struct RangeJob {
    size_t count = 0;
    size_t grain = 1;
    size_t ranges = 0;
    const std::function<void(size_t, size_t)>* fn = nullptr;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;
    std::exception_ptr error;

    // Runs ranges until none is left to claim. A claimed range keeps the caller waiting, so
    // `fn` is alive whenever it is called.
    void Work() {
        for (;;) {
            const size_t index = next.fetch_add(1);
            if (index >= ranges) return;
            const size_t begin = index * grain;
            const size_t end = std::min(count, begin + grain);
            std::exception_ptr failure;
            try {
                RunRange(*fn, begin, end);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (failure && !error) error = failure;
            if (++done == ranges) finished.notify_all();
        }
    }
};

}  // namespace

WorkerPool::WorkerPool(uint32_t size) : size_(std::max<uint32_t>(size, 1)) {
    workers_.reserve(size_ - 1);
    for (uint32_t i = 1; i < size_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

void WorkerPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::ParallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& fn) {
    if (count == 0) return;
    if (grain == 0) grain = 1;
    const size_t ranges = count / grain + (count % grain != 0);
    if (size_ == 1 || ranges == 1) {
        for (size_t begin = 0; begin < count; begin += grain) RunRange(fn, begin, std::min(count, begin + grain));
        return;
    }
    auto job = std::make_shared<RangeJob>();
    job->count = count;
    job->grain = grain;
    job->ranges = ranges;
    job->fn = &fn;
    const size_t helpers = std::min<size_t>(size_ - 1, ranges - 1);
    for (size_t i = 0; i < helpers; ++i) Enqueue([job] { job->Work(); });
    job->Work();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done == job->ranges; });
    if (job->error) std::rethrow_exception(job->error);
}

std::future<void> WorkerPool::Submit(std::function<void()> task) {
    auto packaged = std::make_shared<std::packaged_task<void()>>(std::move(task));
    std::future<void> result = packaged->get_future();
    if (size_ == 1)
        (*packaged)();
    else
        Enqueue([packaged] { (*packaged)(); });
    return result;
}

uint32_t WorkerPool::ConfiguredSize() {
    if (const char* text = std::getenv("TETHRIX_RENDER_THREADS")) {
        const std::string value(text);
        if (!value.empty() && value.size() <= 2 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const auto number = static_cast<uint32_t>(std::stoul(value));
            if (number >= 1 && number <= kLargestSize) return number;
        }
    }
    return std::clamp<uint32_t>(ProcessorCount(), 1, kDefaultMaximum);
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(ConfiguredSize());
    return pool;
}

}  // namespace Platform
