#include "foundation/Thread.h"

#include "foundation/Message.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"
#include "platform/LastError.h"

namespace PictavelCore {

namespace {

constexpr uint32_t kStartTimeoutMs = 5000;

}  // namespace

Thread::Thread(std::string name) : name_(std::move(name)) {}

Thread::~Thread() { Close(); }

int32_t Thread::Start() {
    Platform::ScopedLock lock(control_);
    if (handle_) return kThreadError;
    // A worker that ended before may be started again.
    stop_.store(false);
    exitCode_.store(Platform::kStillActive);
    // Out of memory here (the pool's 1500 included) is a failed start like any other.
    try {
        if (!startEvent_) startEvent_ = std::make_shared<Platform::Event>(true, false);

        // The worker holds the Thread while it runs, so a TerminationMessage that drops the
        // last other reference never deletes the object under the running loop.
        OrxRef<Thread> self(this);
        std::shared_ptr<Platform::Event> started = startEvent_;
        handle_ = Platform::CreateThread([self, started]() mutable {
            started->Set();
            const uint32_t code = self->WorkerMain();
            self.Release();
            return code;
        });
    } catch (...) {
        return kThreadError;
    }
    if (!handle_) return kThreadError;
    threadId_ = handle_.id;
    if (startEvent_->Wait(kStartTimeoutMs) != 0) return kThreadError;
    try {
        Platform::EnsureMessageQueue();
    } catch (...) {
        // The caller's own queue is made again on its first message call; the worker runs.
    }
    queueReady_.store(true);
    return 0;
}

uint32_t Thread::WorkerMain() {
    uint32_t code = 0;
    try {
        code = static_cast<uint32_t>(Run());
    } catch (int32_t thrown) {
        code = static_cast<uint32_t>(thrown);
    } catch (...) {
        code = kThreadError;
    }
    exitCode_.store(code);
    Close();
    DiscardUnprocessedMessages();
    return code;
}

// Messages still queued when the worker ends were handed over to it; nobody else can
// delete them. Post refuses new ones once Close has cleared the id.
void Thread::DiscardUnprocessedMessages() {
    Platform::ThreadMessage m;
    while (Platform::PeekMessage(&m, ThreadMessageId, ThreadMessageId, true)) {
        delete reinterpret_cast<Message*>(m.lParam);
    }
}

bool Thread::IsRunning() { return GetThreadId() != 0; }

uint32_t Thread::GetThreadId() {
    Platform::ScopedLock lock(control_);
    return threadId_;
}

int32_t Thread::GetPriority() {
    Platform::ScopedLock lock(control_);
    return priority_;
}

int32_t Thread::Post(Message* message) {
    if (!message) return kThreadError;
    {
        Platform::ScopedLock lock(control_);
        const uint32_t target = message->GetTarget() ? message->GetTarget() : threadId_;
        // One attempt: the worker's queue exists from its creation, so a refusal means
        // the worker never started or has ended, and waiting would never end.
        if (threadId_ != 0 &&
            Platform::PostThreadMessage(target, ThreadMessageId, 0, reinterpret_cast<intptr_t>(message))) {
            return 0;
        }
    }
    // Outside the lock: the message may hold the last reference to this Thread.
    delete message;
    return kThreadError;
}

uint32_t Thread::Wait(uint32_t ms) {
    Platform::ThreadRef handle;
    {
        Platform::ScopedLock lock(control_);
        handle = handle_;
    }
    if (!handle) return static_cast<uint32_t>(kThreadError);
    return Platform::WaitForThread(handle, ms);
}

int32_t Thread::WaitForMessage(Message** message, uint32_t timeoutMs) {
    if (!message) return kThreadError;
    *message = nullptr;
    const uint64_t deadline = Platform::DeadlineAfter(timeoutMs);
    for (;;) {
        Platform::ThreadMessage m;
        bool got;
        if (queueReady_.load()) {
            got = Platform::GetMessageUntil(&m, kThreadMessageFirst, kThreadMessageLast, deadline);
        } else {
            got = Platform::PeekMessage(&m, kThreadMessageFirst, kThreadMessageLast, true);
            queueReady_.store(true);
        }
        if (got) {
            if (m.message == ThreadMessageId) {
                *message = reinterpret_cast<Message*>(m.lParam);
                return 0;
            }
            continue;  // the rest of the range is dispatched, which does nothing here
        }
        if (timeoutMs != Platform::kInfinite && Platform::NowMs() >= deadline) return kThreadError;
    }
}

int32_t Thread::Run() {
    for (;;) {
        Message* next = nullptr;
        if (const int32_t status = WaitForMessage(&next, Platform::kInfinite)) return status;
        const std::unique_ptr<Message> message(next);  // deleted even when Process throws
        if (!message) continue;
        if (const int32_t result = message->Process()) return result;
        if (stop_.load()) return 0;
    }
}

int32_t Thread::Close() {
    Platform::ScopedLock lock(control_);
    if (threadId_ != 0) {
        handle_ = Platform::ThreadRef{};
        threadId_ = 0;
    }
    startEvent_.reset();
    return 0;
}

int32_t Thread::SetPriority(int32_t level) {
    Platform::ScopedLock lock(control_);
    const int platformLevel = (level >= 1 && level <= 4) ? level : 0;
    if (!Platform::SetThreadPriority(handle_, platformLevel)) {
        return static_cast<int32_t>(Platform::GetLastError());
    }
    priority_ = level;
    return 0;
}

}  // namespace PictavelCore
