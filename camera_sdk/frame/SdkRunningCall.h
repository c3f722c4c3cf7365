#pragma once
// Marks one exported call while it runs. Calls run inside each other when a client's callback
// (a progress report, a strip of pixels, a camera event) calls the SDK again; a close asked for
// there must not free what the calls around it still use. The frame holds such a close back
// until the outermost call returns, and carries it out then (SdkFrame::EnterCall).

namespace TethrixSdk {

class SdkRunningCall {
public:
    SdkRunningCall() noexcept;
    ~SdkRunningCall();
    SdkRunningCall(const SdkRunningCall&) = delete;
    SdkRunningCall& operator=(const SdkRunningCall&) = delete;
};

}  // namespace TethrixSdk
