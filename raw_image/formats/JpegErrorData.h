#pragma once
// The record the lossless decoder throws on every error; SdkLosslessJpegLock catches it.
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct JpegErrorData {
    const char* file;
    int32_t line;
    SdkStatus code;  // kCorruptStream for a corrupt or unsupported stream, kProcessingNoMemory
};

[[noreturn]] void RaiseJpegDataError(const char* file, int32_t line);
[[noreturn]] void RaiseJpegMemoryError(const char* file, int32_t line);

}  // namespace TethrixSdk
