#pragma once
// The record the lossless decoder throws on every error; SdkLosslessJpegLock catches it and
// writes its words to the diagnostic output.
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct JpegErrorData {
    const char* what;  // what was wrong, in words (a literal)
    SdkStatus code;    // kCorruptStream for a corrupt or unsupported stream, kProcessingNoMemory
};

[[noreturn]] void RaiseJpegDataError(const char* what);
[[noreturn]] void RaiseJpegMemoryError(const char* what);

}  // namespace TethrixSdk
