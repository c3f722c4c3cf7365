#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/testing/FakeClock.h"

using namespace Platform;

TEST(FakeClock, SleepsAndBusyWaitsAdvanceAtOnce) {
    FakeClock clock(5000);
    ScopedClock scoped(clock);
    SleepMs(1500);
    BusyWaitMs(500);
    EXPECT_EQ(NowMs(), 7000u);
}

TEST(FakeClock, WallSecondsFollowTheVirtualTime) {
    FakeClock clock(0, 100);
    clock.Advance(2500);
    EXPECT_EQ(clock.WallSeconds(), 102);
}

TEST(Event, AutoResetIsTakenByOneWait) {
    Event e(false, true);
    EXPECT_EQ(e.Wait(0), 0u);
    EXPECT_EQ(e.Wait(0), kWaitTimeout);
}

TEST(Event, ManualResetStaysSetUntilReset) {
    Event e(true, false);
    e.Set();
    EXPECT_EQ(e.Wait(0), 0u);
    EXPECT_EQ(e.Wait(0), 0u);
    e.Reset();
    EXPECT_EQ(e.Wait(0), kWaitTimeout);
}

TEST(Event, TimedWaitEndsWhenTheVirtualClockPassesTheDeadline) {
    FakeClock clock;
    ScopedClock scoped(clock);
    Event e;
    std::atomic<bool> done{false};
    uint32_t result = 0;
    uint64_t started = 0, ended = 0;
    std::thread waiter([&] {
        started = NowMs();
        result = e.Wait(5000);
        ended = NowMs();
        done = true;
    });
    while (!done) {
        clock.Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_EQ(result, kWaitTimeout);
    EXPECT_GE(ended - started, 5000u);
}

// A deadline taken before the wait holds even when the clock passed it before the waiter came to
// wait: the wait ends at once instead of waiting its whole time again.
TEST(Event, AWaitUntilADeadlineTheClockPassedEndsAtOnce) {
    FakeClock clock(1000);
    ScopedClock scoped(clock);
    Event e;
    const uint64_t deadline = DeadlineAfter(20000);
    clock.Advance(20000);
    EXPECT_EQ(e.WaitUntilDeadline(deadline), kWaitTimeout);
    EXPECT_EQ(NowMs(), 21000u);
    e.Set();
    EXPECT_EQ(e.WaitUntilDeadline(deadline), 0u) << "a set event is taken whatever the deadline";
}

TEST(Event, SetWakesAWaiterOnAnotherThread) {
    Event e;
    std::thread setter([&] { e.Set(); });
    EXPECT_EQ(e.Wait(10000), 0u);
    setter.join();
}

TEST(Event, WaitAnyAnswersTheIndexOfTheSetEvent) {
    Event a, b(true);
    b.Set();
    Event* events[] = {&a, &b};
    EXPECT_EQ(WaitAny(events, 0), 1u);
    FakeClock clock;
    ScopedClock scoped(clock);
    b.Reset();
    // WaitAny takes its deadline itself, so the clock keeps moving until the wait is over.
    std::atomic<bool> waited{false};
    std::thread advancer([&] {
        while (!waited) {
            clock.Advance(100);
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(WaitAny(events, 50), kWaitTimeout);
    waited = true;
    advancer.join();
}
