#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/LastError.h"
#include "platform/NamedMutex.h"
#include "platform/testing/FakeClock.h"

using namespace Platform;

namespace {

// Gives each test its own shared-memory namespace, so parallel test jobs stay apart.
class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        prefix_ = "tethrix-test-" + std::to_string(getpid()) + "-" + info->name();
        setenv("TETHRIX_IPC_PREFIX", prefix_.c_str(), 1);
        NamedMutex::RemoveForTesting("CindraMutex");
    }
    void TearDown() override {
        NamedMutex::RemoveForTesting("CindraMutex");
        unsetenv("TETHRIX_IPC_PREFIX");
    }

    std::string prefix_;
};

// A child process that takes the mutex and reports through pipes.
struct Child {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;

    // `abandon`: the child exits while holding the mutex.
    static Child Start(bool abandon) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return {};
        const pid_t pid = fork();
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            NamedMutex mutex("CindraMutex");
            char c = mutex.Lock(kInfinite) == 0 ? 'L' : 'F';
            if (write(up[1], &c, 1) != 1) _exit(3);
            if (abandon) _exit(0);
            if (read(down[0], &c, 1) != 1) _exit(4);
            _exit(mutex.Unlock() ? 0 : 5);
        }
        close(down[0]);
        close(up[1]);
        return Child{pid, down[1], up[0]};
    }
    char WaitLocked() const {
        char c = 0;
        return read(fromChild, &c, 1) == 1 ? c : 0;
    }
    void Release() const {
        char c = 'R';
        (void)!write(toChild, &c, 1);
    }
    int Join() {
        int status = 0;
        waitpid(pid, &status, 0);
        close(toChild);
        close(fromChild);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Another thread of this process holds the mutex until Release (or the end of the scope).
class Holder {
public:
    explicit Holder(NamedMutex& mutex)
        : thread_([this, &mutex] {
              mutex.Lock();
              held_.Set();
              release_.Wait();
              mutex.Unlock();
          }) {
        held_.Wait();
    }
    ~Holder() { Release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    void Release() {
        if (!thread_.joinable()) return;
        release_.Set();
        thread_.join();
    }

private:
    Event held_{true};
    Event release_{true};
    std::thread thread_;
};

TEST_F(NamedMutexTest, ObjectNameCarriesPrefixAndUser) {
    EXPECT_EQ(NamedMutex::ObjectName("CindraMutex"), "/" + prefix_ + "-" + std::to_string(getuid()) + "-CindraMutex");
}

TEST_F(NamedMutexTest, RecursiveForItsHolderAndOnlyTheHolderUnlocks) {
    NamedMutex a("CindraMutex");
    NamedMutex b("CindraMutex");  // the same object, opened again
    ASSERT_EQ(a.Error(), 0u);
    ASSERT_EQ(b.Error(), 0u);
    EXPECT_EQ(a.Lock(0), 0u);
    EXPECT_EQ(b.Lock(0), 0u);
    uint32_t otherResult = 0;
    bool otherUnlock = true;
    uint32_t otherError = 0;
    std::thread other([&] {
        otherUnlock = b.Unlock();
        otherError = GetLastError();
        otherResult = b.Lock(0);
    });
    other.join();
    EXPECT_FALSE(otherUnlock);
    EXPECT_EQ(otherError, 288u);
    EXPECT_EQ(otherResult, kWaitTimeout);
    EXPECT_TRUE(a.Unlock());
    EXPECT_TRUE(b.Unlock());
    EXPECT_FALSE(a.Unlock());
}

TEST_F(NamedMutexTest, ExcludesAnotherProcessUntilReleased) {
    Child child = Child::Start(false);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.WaitLocked(), 'L');
    NamedMutex mutex("CindraMutex");
    ASSERT_EQ(mutex.Error(), 0u);
    EXPECT_EQ(mutex.Lock(50), kWaitTimeout);
    child.Release();
    EXPECT_EQ(mutex.Lock(5000), 0u);
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_EQ(child.Join(), 0);
}

TEST_F(NamedMutexTest, AHolderThatDiesAbandonsItAndTheNextLockCounts) {
    const uint64_t before = NamedMutex::AbandonedCount();
    Child child = Child::Start(true);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.WaitLocked(), 'L');
    EXPECT_EQ(child.Join(), 0);
    NamedMutex mutex("CindraMutex");
    EXPECT_EQ(mutex.Lock(5000), 0u);
    EXPECT_EQ(NamedMutex::AbandonedCount(), before + 1);
    EXPECT_TRUE(mutex.Unlock());
    // Made consistent: the next holder in another process gets it normally.
    Child next = Child::Start(false);
    ASSERT_EQ(next.WaitLocked(), 'L');
    next.Release();
    EXPECT_EQ(next.Join(), 0);
    EXPECT_EQ(NamedMutex::AbandonedCount(), before + 1);
}

// A timed wait sleeps until the holder lets go or the time is up: it does not wake up to look
// again and again (a poll every half millisecond woke 600 times in such a wait).
TEST_F(NamedMutexTest, ATimedWaitSleepsInsteadOfPolling) {
    NamedMutex mutex("CindraMutex");
    Holder holder(mutex);
    uint32_t result = 0;
    long wakeUps = -1;
    std::chrono::steady_clock::duration waited{};
    std::thread waiter([&] {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const auto start = std::chrono::steady_clock::now();
        result = mutex.Lock(300);
        waited = std::chrono::steady_clock::now() - start;
        getrusage(RUSAGE_THREAD, &after);
        wakeUps = after.ru_nvcsw - before.ru_nvcsw;
    });
    waiter.join();
    EXPECT_EQ(result, kWaitTimeout);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LE(wakeUps, 5) << "times the waiting thread gave up the processor";
    // A waiter gets the mutex when the holder lets go.
    bool unlocked = false;
    std::thread next([&] {
        result = mutex.Lock(60000);
        unlocked = result == 0 && mutex.Unlock();
    });
    holder.Release();
    next.join();
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(unlocked);
}

TEST_F(NamedMutexTest, ContendedLockTimesOutOnTheVirtualClock) {
    NamedMutex mutex("CindraMutex");
    Holder holder(mutex);
    FakeClock clock(1000);
    ScopedClock scoped(clock);
    std::atomic<uint32_t> result{1};
    std::thread waiter([&] { result = mutex.Lock(5000); });
    while (result.load() == 1) {
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    waiter.join();
    EXPECT_EQ(result.load(), kWaitTimeout);
    EXPECT_GE(clock.NowMs(), 6000u);
    holder.Release();
    EXPECT_EQ(mutex.Lock(0), 0u);
    EXPECT_TRUE(mutex.Unlock());
}

// What a process killed between creating the object and setting it up leaves: an empty object.
// It is set up again by the next opener, instead of refusing every opener for good.
TEST_F(NamedMutexTest, AnEmptyObjectLeftBehindIsSetUpAgain) {
    const int fd = shm_open(NamedMutex::ObjectName("CindraMutex").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    NamedMutex mutex("CindraMutex");
    ASSERT_EQ(mutex.Error(), 0u);
    EXPECT_EQ(mutex.Lock(0), 0u);
    EXPECT_TRUE(mutex.Unlock());
    Child other = Child::Start(false);
    ASSERT_EQ(other.WaitLocked(), 'L') << "another process opens the same mutex";
    other.Release();
    EXPECT_EQ(other.Join(), 0);
}

std::atomic<NamedMutex::SetUpStep> g_dieAt{NamedMutex::SetUpStep::kOpened};

void DieAtChosenStep(NamedMutex::SetUpStep step) {
    if (step == g_dieAt.load()) raise(SIGKILL);
}

// A process killed at any step of the set-up (also while it holds the set-up lock) leaves an
// object that the next opener sets up and that every process then shares.
TEST_F(NamedMutexTest, AProcessKilledInTheSetUpLeavesAnObjectTheNextOneSetsUp) {
    using Step = NamedMutex::SetUpStep;
    for (const Step step : {Step::kOpened, Step::kLocked, Step::kSized, Step::kMutexMade}) {
        SCOPED_TRACE("killed at step " + std::to_string(int(step)));
        g_dieAt = step;
        const pid_t pid = fork();
        if (pid == 0) {
            NamedMutex::SetSetUpObserverForTesting(DieAtChosenStep);
            NamedMutex mutex("CindraMutex");
            _exit(2);  // not reached
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached the step";
        NamedMutex mutex("CindraMutex");
        ASSERT_EQ(mutex.Error(), 0u);
        EXPECT_EQ(mutex.Lock(0), 0u);
        EXPECT_TRUE(mutex.Unlock());
        Child other = Child::Start(false);
        ASSERT_EQ(other.WaitLocked(), 'L');
        EXPECT_EQ(mutex.Lock(0), kWaitTimeout) << "both processes share the one mutex";
        other.Release();
        EXPECT_EQ(other.Join(), 0);
        NamedMutex::RemoveForTesting("CindraMutex");
    }
}

// An object destroyed by the thread that holds it (however often) lets the mutex go, while that
// thread lives on: it is neither held for good nor abandoned. Holds taken through another
// object of the same name stay.
TEST_F(NamedMutexTest, AnObjectDestroyedByItsHolderReleasesIt) {
    NamedMutex kept("CindraMutex");
    const uint64_t abandoned = NamedMutex::AbandonedCount();
    for (const bool alsoThroughKept : {false, true}) {
        SCOPED_TRACE(alsoThroughKept ? "also held through another object" : "held through the destroyed object");
        Event destroyed{true};
        Event finish{true};
        std::thread holder([&] {
            {
                // Timed, so that a mutex left held for good fails the test instead of hanging it.
                NamedMutex mutex("CindraMutex");
                EXPECT_EQ(mutex.Lock(5000), 0u);
                EXPECT_EQ(mutex.Lock(5000), 0u);
                if (alsoThroughKept) {
                    EXPECT_EQ(kept.Lock(5000), 0u);
                }
            }
            destroyed.Set();
            finish.Wait();
            if (alsoThroughKept) {
                EXPECT_TRUE(kept.Unlock());
            }
        });
        destroyed.Wait();
        const uint32_t whileHolderLives = kept.Lock(0);
        if (whileHolderLives == 0) kept.Unlock();
        finish.Set();
        holder.join();
        EXPECT_EQ(whileHolderLives, alsoThroughKept ? kWaitTimeout : 0u);
    }
    EXPECT_EQ(kept.Lock(0), 0u);
    EXPECT_TRUE(kept.Unlock());
    EXPECT_EQ(NamedMutex::AbandonedCount(), abandoned);
}

}  // namespace
