#pragma once
// Win32 error codes of the file layer travel in a status unchanged.
#include <cstdint>

#include "platform/LastError.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

inline SdkStatus FromWin32(uint32_t code) { return FromCode(static_cast<int32_t>(code)); }

// The thread's last Win32 error as a status, or `fallback` when none is set.
inline SdkStatus LastWin32ErrorOr(uint32_t fallback) {
    const uint32_t code = Platform::GetLastError();
    return FromWin32(code != 0 ? code : fallback);
}

}  // namespace TethrixSdk
