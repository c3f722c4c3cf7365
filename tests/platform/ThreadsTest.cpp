#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Threads.h"
#include "platform/testing/FakeClock.h"

using namespace Platform;

TEST(Threads, IdsAreDistinctAndNeverZero) {
    std::set<uint32_t> ids{CurrentThreadId()};
    std::vector<ThreadRef> threads;
    for (int i = 0; i < 8; ++i) threads.push_back(CreateThread([] { return 0u; }));
    for (auto& t : threads) {
        EXPECT_NE(t.id, 0u);
        ids.insert(t.id);
        EXPECT_EQ(WaitForThread(t, 10000), 0u);
    }
    EXPECT_EQ(ids.size(), 9u);
}

TEST(Threads, ExitCodeIsStillActiveUntilTheThreadEnds) {
    std::atomic<bool> release{false};
    auto t = CreateThread([&] {
        while (!release) std::this_thread::yield();
        return 7u;
    });
    EXPECT_EQ(ThreadExitCode(t), kStillActive);
    release = true;
    ASSERT_EQ(WaitForThread(t), 0u);
    EXPECT_EQ(ThreadExitCode(t), 7u);
}

TEST(Threads, MessagesPostedBeforeTheWorkerRunsAreKeptInOrder) {
    std::vector<uintptr_t> seen;
    std::atomic<bool> go{false};
    auto t = CreateThread([&] {
        while (!go) std::this_thread::yield();
        ThreadMessage m;
        while (GetMessage(&m)) seen.push_back(m.wParam);
        return 0u;
    });
    for (uintptr_t i = 1; i <= 100; ++i) ASSERT_TRUE(PostThreadMessage(t.id, 0x8003, i, 0));
    ASSERT_TRUE(PostThreadMessage(t.id, kWmQuit, 0, 0));
    go = true;
    ASSERT_EQ(WaitForThread(t), 0u);
    ASSERT_EQ(seen.size(), 100u);
    for (uintptr_t i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i + 1);
}

TEST(Threads, PostingToNoQueueFailsWith1444) {
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(0, 0x8003, 0, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidThreadId);
    auto t = CreateThread([] { return 0u; });
    ASSERT_EQ(WaitForThread(t), 0u);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(t.id, 0x8003, 0, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidThreadId);
}

TEST(Threads, MessagesOutsideTheAskedRangeStayQueued) {
    EnsureMessageQueue();
    const uint32_t me = CurrentThreadId();
    ASSERT_TRUE(PostThreadMessage(me, 0x100, 1, 0));
    ASSERT_TRUE(PostThreadMessage(me, 0x200, 2, 0));
    ThreadMessage m;
    ASSERT_TRUE(PeekMessage(&m, 0x200, 0x2FF));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, 0x200, 0x2FF));
    ASSERT_TRUE(PeekMessage(&m));
    EXPECT_EQ(m.message, 0x100u);
}

TEST(Threads, GetMessageUntilTimesOutOnTheVirtualClock) {
    FakeClock clock;
    ScopedClock scoped(clock);
    // The deadline is taken before the clock can move, or an early advance would leave
    // the wait with a deadline that never comes.
    const uint64_t deadline = NowMs() + 500;
    std::thread advancer([&] { clock.Advance(1000); });
    ThreadMessage m;
    EXPECT_FALSE(GetMessageUntil(&m, 0, 0, deadline));
    advancer.join();
}

// A virtual clock that, the first time a wait hands it the time, lets a message arrive: the
// moment between the waiter's first look at its queue and its sleep. Each reading of the
// time moves it on, so a wait that missed the message ends at its deadline.
class MessageInTheGapClock final : public Clock {
public:
    explicit MessageInTheGapClock(uint32_t waiter) : waiter_(waiter) {}
    uint64_t NowMs() override { return now_++; }
    int64_t WallSeconds() override { return 0; }
    void SleepMs(uint32_t) override {}
    void BusyWaitMs(uint32_t) override {}
    bool IsVirtual() const override { return true; }
    bool AdvanceForWait(uint64_t) override {
        if (!posted_) posted_ = PostThreadMessage(waiter_, 0x8001, 7, 0);
        return false;
    }

private:
    uint32_t waiter_;
    bool posted_ = false;
    uint64_t now_ = 0;
};

TEST(Threads, AMessageThatArrivesWhileTheWaiterLooksAtTheVirtualClockIsDelivered) {
    PeekMessage(nullptr, 0, 0, false);  // this thread's queue
    MessageInTheGapClock clock(CurrentThreadId());
    ScopedClock scoped(clock);
    ThreadMessage m;
    ASSERT_TRUE(GetMessageUntil(&m, 0, 0, 50));
    EXPECT_EQ(m.message, 0x8001u);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(PeekMessage(nullptr, 0, 0, false)) << "taken once";
}

TEST(Threads, PriorityLevelsOutsideTheKnownSetFail) {
    auto t = CreateThread([] { return 0u; });
    struct Case {
        int level;
        bool ok;
    } cases[] = {{-2, true}, {2, true}, {15, true}, {-15, true}, {3, false}, {14, false}};
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(SetThreadPriority(t, c.level), c.ok) << c.level;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
        }
    }
    WaitForThread(t);
}

TEST(Threads, ProcessorCountCanBeOverridden) {
    SetProcessorCountForTesting(1);
    EXPECT_EQ(ProcessorCount(), 1u);
    SetProcessorCountForTesting(0);
    EXPECT_GE(ProcessorCount(), 1u);
}
