#pragma once
// Threads with 32-bit ids and per-thread message queues.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Clock.h"

namespace Platform {

constexpr uint32_t kStillActive = 259;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmUser = 0x0400;
constexpr uint32_t kWmApp = 0x8000;

struct ThreadMessage {
    uintptr_t hwnd = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

struct ThreadState;

// A shared handle on a thread. Closing (dropping) one handle never ends a wait on another.
struct ThreadRef {
    std::shared_ptr<ThreadState> handle;
    uint32_t id = 0;
    explicit operator bool() const { return handle != nullptr; }
};

using ThreadProc = std::function<uint32_t()>;

// Starts a thread running `proc`; its message queue exists before this returns. An empty
// ThreadRef, with last error 8, when no thread can be had.
ThreadRef CreateThread(ThreadProc proc);
// 0 when the thread has ended within `ms`, kWaitTimeout otherwise.
uint32_t WaitForThread(const ThreadRef& thread, uint32_t ms = kInfinite);
// The thread's exit code, kStillActive while it runs.
uint32_t ThreadExitCode(const ThreadRef& thread);
// Id of the calling thread: ids start at 1 and are never reused; a thread the
// layer did not create gets one on first use.
uint32_t CurrentThreadId();

// Priority levels -2..2 and +-15 are recorded only; any other level fails with last error 87.
bool SetThreadPriority(const ThreadRef& thread, int level);
int GetThreadPriority(const ThreadRef& thread);

// Queues a message for the thread; false with last error 1444 for id 0, an unknown id,
// a thread without a queue or an ended thread; false with last error 8 when no memory is left
// for the message. It never throws.
bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Takes the next message in [minMsg, maxMsg] (0, 0: any) from the calling thread's queue,
// waiting for one; false when it is WM_QUIT. Messages outside the range stay queued.
bool GetMessage(ThreadMessage* msg, uint32_t minMsg = 0, uint32_t maxMsg = 0);
// Looks for such a message without waiting; `remove` takes it off the queue.
bool PeekMessage(ThreadMessage* msg, uint32_t minMsg = 0, uint32_t maxMsg = 0, bool remove = true);
// Waits for such a message until the clock reaches `deadline`; true when one was taken.
bool GetMessageUntil(ThreadMessage* msg, uint32_t minMsg, uint32_t maxMsg, uint64_t deadline);
// Gives the calling thread a queue now (the message functions do so on first use).
void EnsureMessageQueue();

uint32_t ProcessorCount();
// 0 restores the real count.
void SetProcessorCountForTesting(uint32_t count);

}  // namespace Platform
