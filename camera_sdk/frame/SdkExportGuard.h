#pragma once
// No exception crosses the C interface: every exported body runs inside this guard.

#include <cstdint>

#include "camera_sdk/include/tethrix_sdk.h"

template <typename Body>
int32_t SdkGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return DC_STATUS_NO_MEMORY;
    }
}
