#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Threads.h"
#include "platform/WorkerPool.h"

namespace {

using Platform::WorkerPool;

TEST(WorkerPool, ParallelForCoversEveryIndexOnceInRangesOfTheGrain) {
    for (uint32_t size : {1u, 2u, 3u, 8u}) {
        WorkerPool pool(size);
        for (size_t count : {0u, 1u, 7u, 1000u}) {
            for (size_t grain : {1u, 3u, 64u}) {
                SCOPED_TRACE(std::to_string(size) + " threads, " + std::to_string(count) + " by " +
                             std::to_string(grain));
                std::vector<std::atomic<int>> hits(count);
                std::mutex mutex;
                std::set<std::pair<size_t, size_t>> ranges;
                pool.ParallelFor(count, grain, [&](size_t begin, size_t end) {
                    for (size_t i = begin; i < end; ++i) hits[i].fetch_add(1);
                    std::lock_guard<std::mutex> lock(mutex);
                    ranges.insert({begin, end});
                });
                for (size_t i = 0; i < count; ++i) ASSERT_EQ(1, hits[i].load()) << i;
                EXPECT_EQ(count == 0 ? 0 : (count + grain - 1) / grain, ranges.size());
                for (auto [begin, end] : ranges) {
                    EXPECT_EQ(0u, begin % grain);
                    EXPECT_EQ(std::min(count, begin + grain), end);
                }
            }
        }
    }
}

TEST(WorkerPool, SizeOneRunsEverythingOnTheCallersThreadInOrder) {
    WorkerPool pool(0);
    EXPECT_EQ(1u, pool.Size());
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<size_t> order;
    pool.ParallelFor(10, 3, [&](size_t begin, size_t) {
        EXPECT_EQ(caller, std::this_thread::get_id());
        order.push_back(begin);
    });
    EXPECT_EQ((std::vector<size_t>{0, 3, 6, 9}), order);
    bool ran = false;
    std::future<void> done = pool.Submit([&] {
        EXPECT_EQ(caller, std::this_thread::get_id());
        ran = true;
    });
    EXPECT_TRUE(ran) << "the task ran before Submit returned";
    done.get();
}

TEST(WorkerPool, NestedLoopsFromInsideWorkersComplete) {
    for (uint32_t size : {2u, 3u, 8u}) {
        WorkerPool pool(size);
        std::atomic<int> total{0};
        pool.ParallelFor(16, 1,
                         [&](size_t, size_t) { pool.ParallelFor(16, 1, [&](size_t, size_t) { total.fetch_add(1); }); });
        EXPECT_EQ(256, total.load());
        std::future<void> outer =
            pool.Submit([&] { pool.ParallelFor(8, 1, [&](size_t, size_t) { total.fetch_add(1); }); });
        outer.get();
        EXPECT_EQ(264, total.load());
    }
}

TEST(WorkerPool, AnExceptionReachesTheCallerAfterEveryRangeHasRun) {
    for (uint32_t size : {1u, 4u}) {
        WorkerPool pool(size);
        std::atomic<int> finished{0};
        EXPECT_THROW(pool.ParallelFor(12, 1,
                                      [&](size_t begin, size_t) {
                                          if (begin == 5) throw std::runtime_error("range 5");
                                          finished.fetch_add(1);
                                      }),
                     std::runtime_error);
        if (size > 1) {
            EXPECT_EQ(11, finished.load());
        }
        std::future<void> failed = pool.Submit([] { throw std::logic_error("task"); });
        EXPECT_THROW(failed.get(), std::logic_error);
    }
}

TEST(WorkerPool, DestructionWaitsForQueuedTasks) {
    std::atomic<int> ran{0};
    {
        WorkerPool pool(3);
        for (int i = 0; i < 50; ++i) pool.Submit([&] { ran.fetch_add(1); });
    }
    EXPECT_EQ(50, ran.load());
}

class RenderThreadsVariable {
public:
    explicit RenderThreadsVariable(const char* value) {
        if (const char* old = std::getenv("TETHRIX_RENDER_THREADS")) saved_ = old;
        if (value)
            setenv("TETHRIX_RENDER_THREADS", value, 1);
        else
            unsetenv("TETHRIX_RENDER_THREADS");
    }
    ~RenderThreadsVariable() {
        if (saved_)
            setenv("TETHRIX_RENDER_THREADS", saved_->c_str(), 1);
        else
            unsetenv("TETHRIX_RENDER_THREADS");
        Platform::SetProcessorCountForTesting(0);
    }

private:
    std::optional<std::string> saved_;
};

TEST(WorkerPool, SizeComesFromTheVariableElseFromTheProcessorsUpToEight) {
    struct Case {
        const char* value;
        uint32_t processors;
        uint32_t size;
    };
    const Case cases[] = {{nullptr, 3, 3}, {nullptr, 16, 8}, {nullptr, 1, 1}, {"1", 16, 1}, {"4", 2, 4},
                          {"12", 4, 12},   {"64", 4, 64},    {"0", 5, 5},     {"65", 5, 5}, {"", 6, 6},
                          {"two", 6, 6},   {"-3", 6, 6},     {"4x", 6, 6},    {"007", 6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        RenderThreadsVariable variable(c.value);
        Platform::SetProcessorCountForTesting(c.processors);
        EXPECT_EQ(c.size, WorkerPool::ConfiguredSize());
    }
}

}  // namespace
