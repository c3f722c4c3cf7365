// The named mutex's timed wait while the wall clock is set back. The clock of the machine is not
// to be set by a test; instead this program answers the wall clock an hour ahead of the truth
// (it defines clock_gettime, which every caller in the program then reaches) while the wait
// begins: a deadline taken from the wall clock then lies an hour in the real future, as it would
// after the clock was set back an hour. A wait measured on the monotonic clock does not see it.
// The program stands apart from the other tests so that its clock serves this test only.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/NamedMutex.h"
#include "tests/support/common/FinishesWithin.h"

namespace {

std::atomic<time_t> g_wallClockAhead{0};

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) noexcept {
    const long rc = syscall(SYS_clock_gettime, clock, now);
    if (rc == 0 && clock == CLOCK_REALTIME) now->tv_sec += g_wallClockAhead.load();
    return int(rc);
}

namespace {

using namespace Platform;

TEST(NamedMutexWallClock, AWallClockSetBackDoesNotLengthenATimedWait) {
    setenv("TETHRIX_IPC_PREFIX", ("tethrix-test-wall-" + std::to_string(getpid())).c_str(), 1);
    NamedMutex::RemoveForTesting("CindraMutex");
    NamedMutex mutex("CindraMutex");
    ASSERT_EQ(mutex.Error(), 0u);
    Event held{true};
    Event release{true};
    std::thread holder([&] {
        mutex.Lock();
        held.Set();
        release.Wait();
        mutex.Unlock();
    });
    held.Wait();
    uint32_t result = 0;
    std::chrono::steady_clock::duration waited{};
    testsupport::FinishesWithin("a wait of 300 ms begun with the wall clock an hour ahead", [&] {
        g_wallClockAhead = 3600;
        const auto start = std::chrono::steady_clock::now();
        result = mutex.Lock(300);
        waited = std::chrono::steady_clock::now() - start;
        g_wallClockAhead = 0;
    });
    release.Set();
    holder.join();
    EXPECT_EQ(result, kWaitTimeout);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(20));
    NamedMutex::RemoveForTesting("CindraMutex");
    unsetenv("TETHRIX_IPC_PREFIX");
}

}  // namespace
