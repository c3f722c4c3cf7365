#pragma once
// A worker thread with a message queue. Owners post heap-allocated Messages; the worker
// runs each one's Process in turn and deletes it. A TerminationMessage stops it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/OrxMutex.h"
#include "foundation/OrxRefCount.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Threads.h"

namespace PictavelCore {

class Message;

// The thread message that carries a Message; its lParam is the Message pointer.
constexpr uint32_t ThreadMessageId = 0x8003;
// The message range of a worker's queue.
constexpr uint32_t kThreadMessageFirst = 0x8000;
constexpr uint32_t kThreadMessageLast = 0x8003;
// The failure code of the worker-thread calls.
constexpr int32_t kThreadError = 2400;

// Held through OrxRef only: while the worker runs it holds a reference of its own.
class Thread : public OrxRefCount<OrxMutex> {
public:
    explicit Thread(std::string name);
    // Does not stop a running worker: the owner stops it first (TerminationMessage, Wait).
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs the worker and waits until it has started: 0, or 2400.
    int32_t Start();
    bool IsRunning();
    // Hands `message` to the worker: 0. A null message, or a worker that never started
    // or has ended, gives 2400; the message is then deleted here.
    int32_t Post(Message* message);
    // 0 when the worker ended within `ms` (Platform::kInfinite: no limit), 258 on a
    // time-out, 2400 when there is no worker to wait for.
    uint32_t Wait(uint32_t ms);
    // Worker side: the next Message of the queue, 0; 2400 when `timeoutMs` passed first.
    int32_t WaitForMessage(Message** message, uint32_t timeoutMs);
    // Worker side: the message loop. Its result is the worker's exit code.
    int32_t Run();

    virtual int32_t Close();
    // Levels 1 to 4 go to the platform as they are, any other as 0 (normal). 0 on
    // success, else the platform's error.
    virtual int32_t SetPriority(int32_t level);

    // Ends the loop after the current message (TerminationMessage's work).
    void RequestStop() { stop_.store(true); }

    const std::string& GetName() const { return name_; }
    uint32_t GetThreadId();
    int32_t GetPriority();
    // The worker's exit code; Platform::kStillActive until it has ended.
    uint32_t GetExitCode() const { return exitCode_.load(); }

private:
    uint32_t WorkerMain();
    void DiscardUnprocessedMessages();

    const std::string name_;
    uint32_t threadId_ = 0;
    int32_t priority_ = 0;
    std::atomic<bool> stop_{false};
    Platform::CriticalSection control_;
    Platform::ThreadRef handle_;
    std::shared_ptr<Platform::Event> startEvent_;
    std::atomic<bool> queueReady_{false};
    std::atomic<uint32_t> exitCode_{Platform::kStillActive};
};

}  // namespace PictavelCore
