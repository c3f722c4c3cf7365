#pragma once
// The record the lossless decoder throws on every error; SdkLosslessJpegLock catches it.
#include <cstdint>

namespace TethrixSdk {

struct JpegErrorData {
    const char* file;
    int32_t line;
    uint32_t code;  // 0x6F0C corrupt or unsupported stream, 0x6F01 memory exhausted
};

[[noreturn]] void RaiseJpegDataError(const char* file, int32_t line);
[[noreturn]] void RaiseJpegMemoryError(const char* file, int32_t line);

}  // namespace TethrixSdk
