#pragma once
// No exception crosses the C interface: every exported body runs inside this guard.

#include <cstdint>

#include "camera_sdk/include/tethrix_sdk.h"
#include "sdk_base/status/SdkStatus.h"

template <typename Body>
int32_t SdkGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return sdk_status::kNoMemory;
    }
}
