#pragma once
// Bytes per sample and channels of the 21 output type codes. Type 1 is no output format.
// The pipelines differ only in type 0 (1 or 2 bytes) and in whether they give types 15 to 20.
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct OutputFormat {
    int32_t bytesPerSample = 0;
    int32_t channels = 0;
};

enum class OutputTypeRange { UpTo20, UpTo14 };

// 0 and the format, or 0x4113 with both answers 0 for a type the pipeline cannot give.
SdkStatus FindOutputFormat(int32_t type, int32_t typeZeroBytes, OutputTypeRange range, OutputFormat& format);

}  // namespace TethrixSdk
