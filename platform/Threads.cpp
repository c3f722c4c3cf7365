#include "platform/Threads.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/LastError.h"
#include "platform/StandIns.h"

namespace Platform {

namespace {

struct MessageQueue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<ThreadMessage> messages;
};

std::atomic<uint32_t> g_nextThreadId{1};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<uint32_t, std::shared_ptr<MessageQueue>>& Queues() {
    static std::unordered_map<uint32_t, std::shared_ptr<MessageQueue>> queues;
    return queues;
}

// Removes a foreign thread's queue when the thread ends.
struct QueueOwner {
    uint32_t id = 0;
    std::shared_ptr<MessageQueue> queue;
    ~QueueOwner() {
        if (!queue) return;
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Queues().erase(id);
    }
};

thread_local uint32_t t_threadId = 0;
thread_local QueueOwner t_queue;

void RegisterQueue(uint32_t id, std::shared_ptr<MessageQueue> queue) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Queues()[id] = std::move(queue);
}

std::shared_ptr<MessageQueue> FindQueue(uint32_t id) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Queues().find(id);
    return it == Queues().end() ? nullptr : it->second;
}

MessageQueue& OwnQueue() {
    EnsureMessageQueue();
    return *t_queue.queue;
}

bool InRange(uint32_t message, uint32_t minMsg, uint32_t maxMsg) {
    if (minMsg == 0 && maxMsg == 0) return true;
    return message >= minMsg && message <= maxMsg;
}

// Takes the first queued message in range; the caller holds the queue's lock.
bool TakeLocked(MessageQueue& q, ThreadMessage* msg, uint32_t minMsg, uint32_t maxMsg, bool remove) {
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!InRange(it->message, minMsg, maxMsg)) continue;
        if (msg) *msg = *it;
        if (remove) q.messages.erase(it);
        return true;
    }
    return false;
}

bool IsValidPriority(int level) { return (level >= -2 && level <= 2) || level == 15 || level == -15; }

}  // namespace

struct ThreadState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    uint32_t exitCode = kStillActive;
    int priority = 0;
};

uint32_t CurrentThreadId() {
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

void EnsureMessageQueue() {
    if (t_queue.queue) return;
    t_queue.id = CurrentThreadId();
    t_queue.queue = FindQueue(t_queue.id);
    if (!t_queue.queue) {
        t_queue.queue = std::make_shared<MessageQueue>();
        RegisterQueue(t_queue.id, t_queue.queue);
    }
}

namespace {

ThreadRef StartThread(uint32_t id, ThreadProc proc) {
    auto state = std::make_shared<ThreadState>();
    RegisterQueue(id, std::make_shared<MessageQueue>());
    std::thread([state, id, proc = std::move(proc)]() mutable {
        t_threadId = id;
        EnsureMessageQueue();
        uint32_t code = 0;
        try {
            code = proc();
        } catch (...) {
            code = kErrorGenFailure;
        }
        proc = nullptr;  // drop what the procedure captured before the thread counts as ended
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            Queues().erase(id);
        }
        t_queue.queue.reset();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->exitCode = code;
        }
        state->cv.notify_all();
    }).detach();
    return ThreadRef{state, id};
}

}  // namespace

ThreadRef CreateThread(ThreadProc proc) {
    const uint32_t id = g_nextThreadId.fetch_add(1);
    try {
        return StartThread(id, std::move(proc));
    } catch (...) {
        // Out of memory or of threads: nothing runs, and the queue registered for it goes.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Queues().erase(id);
        SetLastError(kErrorNotEnoughMemory);
        return ThreadRef{};
    }
}

uint32_t WaitForThread(const ThreadRef& thread, uint32_t ms) {
    if (!thread.handle) {
        SetLastError(kErrorInvalidHandle);
        return kWaitTimeout;
    }
    auto state = thread.handle;
    std::unique_lock<std::mutex> lock(state->mutex);
    return WaitUntil(lock, state->cv, DeadlineAfter(ms), [&] { return state->done; }) ? 0 : kWaitTimeout;
}

uint32_t ThreadExitCode(const ThreadRef& thread) {
    if (!thread.handle) return kStillActive;
    std::lock_guard<std::mutex> lock(thread.handle->mutex);
    return thread.handle->exitCode;
}

bool SetThreadPriority(const ThreadRef& thread, int level) {
    if (!thread.handle || !IsValidPriority(level)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::lock_guard<std::mutex> lock(thread.handle->mutex);
    thread.handle->priority = level;
    return true;
}

int GetThreadPriority(const ThreadRef& thread) {
    if (!thread.handle) return 0;
    std::lock_guard<std::mutex> lock(thread.handle->mutex);
    return thread.handle->priority;
}

bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto queue = threadId ? FindQueue(threadId) : nullptr;
    if (!queue) {
        SetLastError(kErrorInvalidThreadId);
        return false;
    }
    try {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->messages.push_back(ThreadMessage{0, message, wParam, lParam});
    } catch (...) {
        // No room for the message: the poster keeps it and hears so, like any refusal.
        SetLastError(kErrorNotEnoughMemory);
        return false;
    }
    queue->cv.notify_all();
    return true;
}

bool GetMessage(ThreadMessage* msg, uint32_t minMsg, uint32_t maxMsg) {
    ThreadMessage taken;
    GetMessageUntil(&taken, minMsg, maxMsg, DeadlineAfter(kInfinite));
    if (msg) *msg = taken;
    return taken.message != kWmQuit;
}

bool PeekMessage(ThreadMessage* msg, uint32_t minMsg, uint32_t maxMsg, bool remove) {
    MessageQueue& q = OwnQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return TakeLocked(q, msg, minMsg, maxMsg, remove);
}

bool GetMessageUntil(ThreadMessage* msg, uint32_t minMsg, uint32_t maxMsg, uint64_t deadline) {
    MessageQueue& q = OwnQueue();
    std::unique_lock<std::mutex> lock(q.mutex);
    bool taken = false;
    WaitUntil(lock, q.cv, deadline, [&] { return taken = TakeLocked(q, msg, minMsg, maxMsg, true); });
    return taken;
}

std::atomic<uint32_t> stand_ins::processorCount{0};

uint32_t ProcessorCount() {
    if (uint32_t n = stand_ins::processorCount.load(std::memory_order_relaxed)) return n;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return uint32_t(n);
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? hw : 1;
}

}  // namespace Platform
