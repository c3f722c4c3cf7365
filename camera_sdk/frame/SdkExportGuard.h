#pragma once
// No exception crosses the C interface: every exported body runs inside this guard, which also
// turns the body's status into the code the C interface returns, and marks the call as running
// (SdkRunningCall) for as long as it runs.

#include <cstdint>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkRunningCall.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

template <typename Body>
int32_t SdkGuarded(Body&& body) noexcept {
    const SdkRunningCall running;
    try {
        const SdkStatus status = body();
        return ToCode(status);
    } catch (...) {
        return ToCode(sdk_status::kNoMemory);
    }
}

}  // namespace TethrixSdk
