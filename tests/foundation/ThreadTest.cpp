// Worker threads, their messages, the event wrapper and the processor count.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Event.h"
#include "foundation/GetProcessorCount.h"
#include "foundation/Message.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"
#include "foundation/TerminationMessage.h"
#include "foundation/Thread.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Threads.h"
#include "platform/testing/FakeClock.h"

using namespace PictavelCore;

namespace {

std::atomic<int> g_liveMessages{0};

// A worker that has closed its own handle may still be deleting what was left in its
// queue: give it time (a bounded spin, no sleep) before counting.
int LiveMessagesOnceSettled() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_liveMessages.load() != 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return g_liveMessages.load();
}

// Runs a function on the worker; counts itself so tests see every message deleted.
class CallMessage : public Message {
public:
    explicit CallMessage(std::function<int32_t()> body) : body_(std::move(body)) { ++g_liveMessages; }
    ~CallMessage() override { --g_liveMessages; }
    int32_t Process() override { return body_(); }
    void SetBody(std::function<int32_t()> body) { body_ = std::move(body); }

private:
    std::function<int32_t()> body_;
};

class CountedThread : public Thread {
public:
    static inline std::atomic<int> destroyed{0};
    explicit CountedThread(const char* name) : Thread(name) {}
    ~CountedThread() override { ++destroyed; }
};

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_liveMessages = 0;
        CountedThread::destroyed = 0;
    }
    void TearDown() override { EXPECT_EQ(LiveMessagesOnceSettled(), 0) << "a message was never deleted"; }

    static OrxRef<Thread> Started(const char* name = "worker") {
        OrxRef<Thread> thread(new CountedThread(name));
        EXPECT_EQ(thread->Start(), 0);
        return thread;
    }
    // The owner's wait for a worker that is ending. A worker that got there first has
    // closed its own handle, and the wait then answers 2400 at once.
    static void WaitEnded(const OrxRef<Thread>& thread) {
        const uint32_t waited = thread->Wait(Platform::kInfinite);
        EXPECT_TRUE(waited == 0 || waited == 2400) << waited;
        EXPECT_NE(thread->GetExitCode(), Platform::kStillActive);
        EXPECT_FALSE(thread->IsRunning());
    }
    static void Stop(const OrxRef<Thread>& thread) {
        EXPECT_EQ((new TerminationMessage(thread))->PostTo(thread), 0);
        WaitEnded(thread);
    }
};

TEST_F(ThreadTest, HowTheLoopEndsGivesTheExitCode) {
    struct Case {
        const char* name;
        std::function<int32_t()> body;
        uint32_t exitCode;
    } cases[] = {
        {"Process returns 7", [] { return 7; }, 7},
        {"Process throws an OrxErrp", []() -> int32_t { ThrowOrxError("Test::Process", 1234); }, 2400},
        {"Process throws an int", []() -> int32_t { throw int32_t(5); }, 5},
        {"Process throws something else", []() -> int32_t { throw std::runtime_error("x"); }, 2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrxRef<Thread> thread = Started();
        EXPECT_TRUE(thread->IsRunning());
        ASSERT_EQ((new CallMessage(c.body))->PostTo(thread), 0);
        WaitEnded(thread);
        EXPECT_EQ(thread->GetExitCode(), c.exitCode);
    }

    OrxRef<Thread> thread = Started();
    Stop(thread);
    EXPECT_EQ(thread->GetExitCode(), 0u);
}

TEST_F(ThreadTest, MessagesFromManyThreadsRunOnceEachAndAreDeleted) {
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 500;
    OrxRef<Thread> thread = Started();
    const uint32_t workerId = thread->GetThreadId();
    std::vector<int> runs(kPosters * kPerPoster, 0);  // touched by the worker only
    std::atomic<int> wrongStamps{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            const uint32_t me = Platform::CurrentThreadId();
            for (int i = 0; i < kPerPoster; ++i) {
                const int index = p * kPerPoster + i;
                auto* message = new CallMessage(nullptr);
                message->SetBody([&runs, &wrongStamps, index, me, workerId, message] {
                    if (message->GetSender() != me || message->GetTarget() != workerId ||
                        Platform::CurrentThreadId() != workerId) {
                        ++wrongStamps;
                    }
                    ++runs[index];
                    return 0;
                });
                ASSERT_EQ(message->PostTo(thread), 0);
            }
        });
    }
    for (auto& t : posters) t.join();
    Stop(thread);
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "message " << i;
    EXPECT_EQ(wrongStamps.load(), 0);
}

TEST_F(ThreadTest, PostingToAWorkerThatIsNotRunningFailsAtOnceAndDeletesTheMessage) {
    OrxRef<Thread> never(new Thread("never started"));
    EXPECT_EQ(never->Post(nullptr), 2400);
    EXPECT_EQ(never->Post(new CallMessage([] { return 0; })), 2400);
    EXPECT_EQ((new CallMessage([] { return 0; }))->PostTo(never), 2400);
    EXPECT_EQ(g_liveMessages.load(), 0);

    OrxRef<Thread> ended = Started();
    Stop(ended);
    EXPECT_EQ((new CallMessage([] { return 0; }))->PostTo(ended), 2400);
    EXPECT_EQ(g_liveMessages.load(), 0);
}

TEST_F(ThreadTest, MessagesLeftBehindATerminationAreDeletedUnrun) {
    OrxRef<Thread> thread(new Thread("worker"));
    std::atomic<bool> release{false};
    ASSERT_EQ(thread->Start(), 0);
    ASSERT_EQ((new CallMessage([&] {
                  while (!release) std::this_thread::yield();
                  return 0;
              }))->PostTo(thread),
              0);
    ASSERT_EQ((new TerminationMessage(thread))->PostTo(thread), 0);
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) (new CallMessage([&] { return ++ran, 0; }))->PostTo(thread);
    release = true;
    WaitEnded(thread);
    EXPECT_EQ(LiveMessagesOnceSettled(), 0);
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(ThreadTest, TheWorkerOutlivesItsOwnersLastReference) {
    std::atomic<bool> release{false};
    {
        OrxRef<Thread> thread = Started();
        ASSERT_EQ((new CallMessage([&] {
                      while (!release) std::this_thread::yield();
                      return 0;
                  }))->PostTo(thread),
                  0);
        ASSERT_EQ((new TerminationMessage(thread))->PostTo(thread), 0);
    }
    EXPECT_EQ(CountedThread::destroyed.load(), 0);
    release = true;
    // The worker deletes the Thread once its loop has ended; wait for that without a sleep.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CountedThread::destroyed.load() == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    EXPECT_EQ(CountedThread::destroyed.load(), 1);
}

TEST_F(ThreadTest, StartTwiceAndWaitAfterTheWorkerClosedItself) {
    OrxRef<Thread> thread = Started();
    const uint32_t id = thread->GetThreadId();
    EXPECT_EQ(thread->Start(), 2400);
    EXPECT_EQ(thread->GetThreadId(), id);
    Stop(thread);
    EXPECT_EQ(thread->Wait(0), 2400u);
    EXPECT_EQ(thread->Wait(Platform::kInfinite), 2400u);

    OrxRef<Thread> idle(new Thread("idle"));
    EXPECT_EQ(idle->Wait(0), 2400u);
    EXPECT_FALSE(idle->IsRunning());

    // Once it has ended, the worker can be started again, and runs until stopped again.
    ASSERT_EQ(thread->Start(), 0);
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ((new CallMessage([&] { return ++ran, 0; }))->PostTo(thread), 0);
    Stop(thread);
    EXPECT_EQ(ran.load(), 3);
}

// Short of memory at any step of Start, it fails with its code instead of throwing, and
// the Thread stays idle and usable: with a budget that grows until it suffices, every
// failure point is met once, and the first Start that gets its memory runs the worker.
TEST_F(ThreadTest, StartWithoutMemoryFailsWith2400AndCanBeRetried) {
    OrxRef<Thread> thread(new CountedThread("starved"));
    int failures = 0;
    int32_t started = 2400;
    for (uint64_t budget = 0; budget <= 64 * 1024 && started != 0; budget += 8) {
        {
            PictavelCore::AllocFailureInjector injector(PictavelCore::AllocFailureInjector::Mode::kBudget, budget);
            started = thread->Start();
        }
        if (started == 0) break;
        ++failures;
        ASSERT_EQ(started, 2400) << "budget " << budget;
        ASSERT_FALSE(thread->IsRunning()) << "budget " << budget;
        ASSERT_EQ(thread->Wait(0), 2400u) << "budget " << budget;
    }
    EXPECT_GT(failures, 0);
    ASSERT_EQ(started, 0);
    std::atomic<int> ran{0};
    EXPECT_EQ((new CallMessage([&] { return ++ran, 0; }))->PostTo(thread), 0);
    Stop(thread);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(CountedThread::destroyed.load(), 0);
}

// The worker's wait for its next message needs no memory: while every allocation fails,
// it keeps taking and running messages instead of dying on the first failure.
TEST_F(ThreadTest, TheMessageLoopRunsWhileAllocationsFail) {
    OrxRef<Thread> thread = Started();
    std::atomic<int> ran{0};
    std::vector<Message*> messages;
    for (int i = 0; i < 3; ++i) messages.push_back(new CallMessage([&] { return ++ran, 0; }));
    std::vector<int32_t> posted;
    posted.reserve(messages.size());
    {
        PictavelCore::AllocFailureInjector nothing(PictavelCore::AllocFailureInjector::Mode::kFailNext, 1u << 30);
        for (Message* m : messages) {
            posted.push_back(m->PostTo(thread));
            // One message at a time, so the worker goes back to its wait after each.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (ran.load() < int(posted.size()) && std::chrono::steady_clock::now() < limit) {
                std::this_thread::yield();
            }
        }
    }
    EXPECT_EQ(posted, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(ran.load(), 3);
    EXPECT_TRUE(thread->IsRunning());
    Stop(thread);
}

// A queue with no room left for a message refuses it like any other failed post: 2400,
// the message deleted, nothing thrown; what was posted before still runs.
TEST_F(ThreadTest, APostThatFindsNoMemoryForTheQueueFailsWith2400) {
    OrxRef<Thread> thread = Started();
    std::atomic<bool> release{false};
    ASSERT_EQ((new CallMessage([&] {
                  while (!release) std::this_thread::yield();
                  return 0;
              }))->PostTo(thread),
              0);
    constexpr int kPosts = 64;  // more than the queue holds without growing
    std::vector<Message*> messages;
    std::atomic<int> ran{0};
    for (int i = 0; i < kPosts; ++i) messages.push_back(new CallMessage([&] { return ++ran, 0; }));
    std::vector<int32_t> posted;
    posted.reserve(kPosts);
    {
        PictavelCore::AllocFailureInjector nothing(PictavelCore::AllocFailureInjector::Mode::kFailAtLeast, 0);
        for (Message* m : messages) {
            try {
                posted.push_back(m->PostTo(thread));
            } catch (...) {
                posted.push_back(-1);
            }
        }
    }
    release = true;
    int delivered = 0;
    int refused = 0;
    for (int32_t result : posted) {
        EXPECT_TRUE(result == 0 || result == 2400) << result;
        (result == 0 ? delivered : refused)++;
    }
    EXPECT_GT(refused, 0);
    Stop(thread);
    EXPECT_EQ(ran.load(), delivered);
}

TEST_F(ThreadTest, OtherMessagesOfTheRangeAreDispatchedAndTheRestStayQueued) {
    OrxRef<Thread> thread = Started();
    const uint32_t id = thread->GetThreadId();
    for (uint32_t m : {0x8000u, 0x8001u, 0x8002u, 0x9000u}) ASSERT_TRUE(Platform::PostThreadMessage(id, m, 0, 0));
    std::atomic<int> sawOthers{-1};
    std::atomic<int> sawOutside{-1};
    ASSERT_EQ((new CallMessage([&] {
                  Platform::ThreadMessage m;
                  sawOthers = Platform::PeekMessage(&m, 0x8000, 0x8002, false);
                  sawOutside = Platform::PeekMessage(&m, 0x9000, 0x9000, false);
                  return 0;
              }))->PostTo(thread),
              0);
    Stop(thread);
    EXPECT_EQ(sawOthers.load(), 0);   // taken off the queue by the loop
    EXPECT_EQ(sawOutside.load(), 1);  // never touched
}

TEST_F(ThreadTest, FiniteWaitForMessageTimesOutOnTheClock) {
    Platform::FakeClock clock;
    Platform::ScopedClock scoped(clock);
    int32_t status = -1;
    Message* got = reinterpret_cast<Message*>(1);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        Thread idle("idle");  // WaitForMessage works on the calling thread's queue
        status = idle.WaitForMessage(&got, 500);
        done = true;
    });
    while (!done) {
        clock.Advance(100);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(status, 2400);
    EXPECT_EQ(got, nullptr);
}

TEST_F(ThreadTest, SetPriorityPassesLevelsOneToFourAndMapsTheRestToNormal) {
    OrxRef<Thread> thread = Started();
    struct Case {
        int32_t level;
        int32_t result;
    } cases[] = {{1, 0}, {2, 0}, {3, 87}, {4, 87}, {0, 0}, {-2, 0}, {15, 0}, {99, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(thread->SetPriority(c.level), c.result) << "level " << c.level;
        if (c.result == 0) {
            EXPECT_EQ(thread->GetPriority(), c.level);
        }
    }
    Stop(thread);
    OrxRef<Thread> idle(new Thread("idle"));
    EXPECT_NE(idle->SetPriority(1), 0);
    EXPECT_EQ(idle->GetPriority(), 0);
}

TEST_F(ThreadTest, EventIsAutoReset) {
    Event event;
    EXPECT_EQ(event.Wait(0), 258u);
    event.Set();
    EXPECT_EQ(event.Wait(0), 0u);
    EXPECT_EQ(event.Wait(0), 258u);

    // An owner waits for a worker's answer.
    OrxRef<Thread> thread = Started();
    std::atomic<int> answer{0};
    ASSERT_EQ((new CallMessage([&] {
                  answer = 42;
                  event.Set();
                  return 0;
              }))->PostTo(thread),
              0);
    EXPECT_EQ(event.Wait(Platform::kInfinite), 0u);
    EXPECT_EQ(answer.load(), 42);
    Stop(thread);
}

TEST_F(ThreadTest, ProcessorCountComesFromThePlatform) {
    Platform::SetProcessorCountForTesting(3);
    EXPECT_EQ(GetProcessorCount(), 3u);
    Platform::SetProcessorCountForTesting(0);
    EXPECT_GE(GetProcessorCount(), 1u);
}

}  // namespace
