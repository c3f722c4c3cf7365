#pragma once
// The status codes of the SDK and of the raw image layer: one status type and one name for each
// value, from the table SdkStatus.def. 0 is success. Codes of other numberings travel in the same
// type unchanged: Win32 error codes of the file layer, ASPI statuses, a source's own answers (such
// as the busy answer 0x1F0000) and the IEEE-1394 layer's 32-bit codes (FireStatus.h).
#include <cstdint>

// The C interface returns it as int32_t.
using SdkStatus = int32_t;

namespace sdk_status {

#define SDK_STATUS(name, value, meaning) inline constexpr SdkStatus name = value;
#include "sdk_base/status/SdkStatus.def"
#undef SDK_STATUS

// A JPEG decode that finished with warnings: its data is usable.
inline bool IsJpegWarning(SdkStatus status) {
    return status == kJpegOneWarning || status == kJpegSomeWarnings || status == kJpegManyWarnings;
}

}  // namespace sdk_status
