#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/LastError.h"
#include "platform/NamedMutex.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/support/common/NonRegularEntries.h"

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

void StopWhenSetUp(NamedMutex::SetUpStep step) {
    if (step == NamedMutex::SetUpStep::kSetUp) raise(SIGSTOP);
}

// A child process, killed and reaped at the end of the scope whatever the test met.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int()>& body) : pid_(fork()) {
        if (pid_ == 0) _exit(body());
    }
    ~ChildProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t Pid() const { return pid_; }
    bool WaitStopped() const {
        int status = 0;
        return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    // The status waitpid gives when the child ends; -1 when it cannot be had.
    int Reap() {
        int status = 0;
        const bool reaped = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped ? status : -1;
    }
    // The exit status, -1 when it did not exit.
    int Join() {
        const int status = Reap();
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
};

// A process stopped (by a debugger, or SIGSTOP) while it holds the set-up lock of a mutex that
// is set up keeps no other process from opening it: once, every open waited 5 s for that lock
// and failed with 31, so DCOpenDriver answered 0x1F and each camera search took 5 s.
TEST_F(NamedMutexTest, AStoppedHolderOfTheSetUpLockKeepsNoOpenerOfASetUpMutexWaiting) {
    ChildProcess child([] {
        NamedMutex::SetSetUpObserverForTesting(StopWhenSetUp);
        NamedMutex mutex("CindraMutex");
        return mutex.Error() == 0 ? 0 : 2;
    });
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(child.WaitStopped()) << "the child stops with the mutex set up and its set-up lock held";
    NamedMutex mutex("CindraMutex");
    EXPECT_EQ(mutex.Error(), 0u);
    EXPECT_EQ(mutex.Lock(0), 0u);
    EXPECT_TRUE(mutex.Unlock());
    kill(child.Pid(), SIGCONT);
    EXPECT_EQ(child.Join(), 0);
}

std::atomic<int> g_killedAt{-1};

void DieAtTheChosenStep(NamedMutex::SetUpStep step) {
    if (int(step) == g_killedAt.load()) raise(SIGKILL);
}

// Clients that open the mutex at once, over an object in each state a killed process leaves,
// all set it up to one mutex and no client's set-up undoes another's: each client adds to a
// shared count under the mutex, with a pause between reading and writing, and no addition is
// lost.
TEST_F(NamedMutexTest, ClientsRacingOverAnObjectLeftInAnyStateShareOneMutex) {
    using Step = NamedMutex::SetUpStep;
    constexpr int kRounds = 100;
    auto* count = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(count, MAP_FAILED);
    for (const int killedAt : {-1, int(Step::kOpened), int(Step::kSized), int(Step::kMutexMade)}) {
        for (const int clients : {2, 8}) {
            SCOPED_TRACE("left by a process killed at step " + std::to_string(killedAt) + ", " +
                         std::to_string(clients) + " clients");
            NamedMutex::RemoveForTesting("CindraMutex");
            if (killedAt >= 0) {
                g_killedAt = killedAt;
                ChildProcess killed([] {
                    NamedMutex::SetSetUpObserverForTesting(DieAtTheChosenStep);
                    NamedMutex mutex("CindraMutex");
                    return 2;  // not reached
                });
                const int status = killed.Reap();
                ASSERT_TRUE(status != -1 && WIFSIGNALED(status)) << "the process reached the step";
            }
            *count = 0;
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            std::vector<std::unique_ptr<ChildProcess>> racing;
            for (int i = 0; i < clients; ++i) {
                racing.push_back(std::make_unique<ChildProcess>([&] {
                    close(go[1]);
                    char c = 0;
                    if (read(go[0], &c, 1) != 0) return 3;  // released together when the pipe closes
                    NamedMutex mutex("CindraMutex");
                    if (mutex.Error() != 0) return 4;
                    for (int round = 0; round < kRounds; ++round) {
                        if (mutex.Lock(60000) != 0) return 5;
                        const int seen = *count;
                        sched_yield();
                        *count = seen + 1;
                        if (!mutex.Unlock()) return 6;
                    }
                    return 0;
                }));
            }
            close(go[0]);
            close(go[1]);
            for (auto& client : racing) EXPECT_EQ(client->Join(), 0);
            EXPECT_EQ(*count, clients * kRounds) << "every client locked the one mutex";
        }
    }
    munmap(const_cast<int*>(count), sizeof(int));
}

// Something else at the object's name is never opened and never removed (it is not the
// system's to remove): the open fails with 31 for as long as it stands there, and the
// diagnostic output names it.
TEST_F(NamedMutexTest, SomethingElseAtTheObjectsNameIsNamedInTheDiagnosticsAndLeftAsItIs) {
    struct Case {
        const char* kind;
        bool (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a named pipe", testsupport::MakeNamedPipe},
        {"a folder", testsupport::MakeFolder},
        {"a socket", testsupport::MakeSocket},
        {"a symbolic link", testsupport::MakeLinkTo<testsupport::MakeFolder>},
    };
    const std::string path = "/dev/shm" + NamedMutex::ObjectName("CindraMutex");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.make(path));
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ScopedDebugCapture capture;
            NamedMutex mutex("CindraMutex");
            EXPECT_EQ(mutex.Error(), 31u);
            EXPECT_FALSE(mutex.IsValid());
            EXPECT_TRUE(capture.Contains("NamedMutex: " + path + " is " + c.kind))
                << ::testing::PrintToString(capture.Lines());
        }
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(path + ".target");
    }
}

}  // namespace
