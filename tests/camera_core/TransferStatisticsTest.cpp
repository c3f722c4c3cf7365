// Copy throughput on the platform's fake clock: the rate over copying time, the rate over the
// time since the first shutter, and ticks that wrap past 2^32.
#include <gtest/gtest.h>

#include <cstdint>

#include "camera_core/TransferStatistics.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "tests/camera_core/support/FakeFolder.h"

namespace {

using TethrixCore::TransferStatistics;

constexpr uint32_t kTwoMiB = 2u * 1024 * 1024;

TEST(TransferStatistics, RatesOverCopyingTimeAndOverTheTimeSinceTheShutter) {
    Platform::FakeClock clock(1000);
    Platform::ScopedClock installed(clock);
    TransferStatistics statistics;
    float rate = -1.0f;
    int32_t count = -1;
    statistics.GetTransferRate(rate, count);
    EXPECT_EQ(rate, 0.0f) << "before any copy";
    EXPECT_EQ(count, 0);
    statistics.GetElapsedRate(rate);
    EXPECT_EQ(rate, 0.0f) << "the clock has not started";

    statistics.StartClock();  // the shutter at 1000 ms
    clock.Advance(2000);
    statistics.AddSample(1000, kTwoMiB);
    clock.Advance(2000);
    statistics.AddSample(1000, kTwoMiB);  // the last copy at 5000 ms
    statistics.GetTransferRate(rate, count);
    EXPECT_FLOAT_EQ(rate, 2.0f);
    EXPECT_EQ(count, 2);
    statistics.GetElapsedRate(rate);
    EXPECT_FLOAT_EQ(rate, 1.0f);
    const TethrixCore::TransferCounters counters = statistics.GetCounters();
    EXPECT_TRUE(counters.started);
    EXPECT_EQ(counters.firstTick, 1000u);
    EXPECT_EQ(counters.lastTick, 5000u);
    EXPECT_FLOAT_EQ(counters.milliseconds, 2000.0f);

    clock.Advance(1000);
    statistics.StartClock();  // a later shutter leaves the running clock alone
    EXPECT_EQ(statistics.GetCounters().firstTick, 1000u);
    statistics.Reset();
    statistics.GetTransferRate(rate, count);
    EXPECT_EQ(rate, 0.0f);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(statistics.GetCounters().firstTick, 6000u) << "a reset restarts the clock";
}

TEST(TransferStatistics, TicksWrapPastTwoToTheThirtySecond) {
    Platform::FakeClock clock((uint64_t{1} << 32) - 500);
    Platform::ScopedClock installed(clock);
    TransferStatistics statistics;
    statistics.StartClock();
    clock.Advance(1500);
    statistics.AddSample(750, kTwoMiB);
    const TethrixCore::TransferCounters counters = statistics.GetCounters();
    EXPECT_EQ(counters.firstTick, 0xFFFFFE0Cu);
    EXPECT_EQ(counters.lastTick, 1000u);
    float rate = 0.0f;
    statistics.GetElapsedRate(rate);
    EXPECT_FLOAT_EQ(rate, 2.0f / 1.5f) << "1.5 s across the wrap";
}

TEST(TransferStatistics, AClockStartedAtTickZeroKeepsRunning) {
    Platform::FakeClock clock(uint64_t{1} << 32);  // the 32-bit tick reads 0 here
    Platform::ScopedClock installed(clock);
    TransferStatistics statistics;
    statistics.Reset();
    EXPECT_EQ(statistics.GetCounters().firstTick, 0u);
    clock.Advance(3000);
    statistics.StartClock();  // the shutter must not take tick 0 for "not started"
    statistics.AddSample(1000, kTwoMiB);
    EXPECT_EQ(statistics.GetCounters().firstTick, 0u);
    float rate = 0.0f;
    statistics.GetElapsedRate(rate);
    EXPECT_FLOAT_EQ(rate, 2.0f / 3.0f);
}

TEST(TransferStatistics, AFoldersShutterStartsTheProcessClock) {
    Platform::FakeClock clock(40000);
    Platform::ScopedClock installed(clock);
    TethrixCore::ResetTransferStatistics();
    EXPECT_EQ(TethrixCore::GetTransferCounters().firstTick, 40000u);
    clock.Advance(500);
    OrxRef<coretest::FakeFolder> folder(new coretest::FakeFolder("MEMORY", "\\MEMORY"));
    folder->OnShutter("Cam");
    EXPECT_EQ(TethrixCore::GetTransferCounters().firstTick, 40000u) << "running since the reset";
    TethrixCore::AddTransferSample(500, kTwoMiB);
    float rate = 0.0f;
    int32_t count = 0;
    TethrixCore::GetTransferRate(rate, count);
    EXPECT_FLOAT_EQ(rate, 4.0f);
    EXPECT_EQ(count, 1);
    TethrixCore::GetElapsedRate(rate);
    EXPECT_FLOAT_EQ(rate, 4.0f);
}

}  // namespace
