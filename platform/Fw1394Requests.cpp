// The requests of the kernel-driver layer: how they start, complete and are waited for. Kept
// apart from the layer's handles and backend (Fw1394.cpp), so that a module that carries its
// own simulated bus (the studio) needs none of the device layers behind InstallBus.
#include <condition_variable>
#include <limits>
#include <mutex>

#include "platform/Fw1394.h"

namespace Platform::fw1394 {
namespace {

// Completion is signalled to every GetResult waiter through one condition. Never destroyed: the
// cameras' status threads complete requests until the very end of a process that ends with the
// SDK open, also while its statics go.
std::mutex& CompletionMutex() {
    static std::mutex* const m = new std::mutex;
    return *m;
}
std::condition_variable& CompletionCv() {
    static std::condition_variable* const cv = new std::condition_variable;
    return *cv;
}

}  // namespace

uint32_t GetResult(Handle, Request& request, bool wait, uint32_t* bytes) {
    uint32_t state = request.state.load(std::memory_order_acquire);
    if (state == kRequestIdle) return kInvalidParameter;
    if (state == kRequestPending) {
        if (!wait) return kIncomplete;
        std::unique_lock<std::mutex> lock(CompletionMutex());
        WaitUntil(lock, CompletionCv(), std::numeric_limits<uint64_t>::max(), [&] { return !request.IsPending(); });
    }
    if (bytes) *bytes = request.bytes;
    return request.error;
}

void BeginRequest(Request& request) {
    request.error = 0;
    request.bytes = 0;
    if (request.event) request.event->Reset();
    request.state.store(kRequestPending, std::memory_order_release);
}

void CompleteRequest(Request& request, uint32_t error, uint32_t bytes) {
    Event* event = request.event;
    {
        std::lock_guard<std::mutex> lock(CompletionMutex());
        request.error = error;
        request.bytes = bytes;
        request.state.store(kRequestComplete, std::memory_order_release);
    }
    CompletionCv().notify_all();
    // The owner may reuse the request once it sees it complete; the event pointer was taken first.
    if (event) event->Set();
}

}  // namespace Platform::fw1394
