#pragma once
// The IEEE-1394 layer's own 32-bit codes, from the table FireStatus.def. The layer returns them as
// uint32_t; the SDK's calls pass them on unchanged.
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace fire_status {

#define FIRE_STATUS(name, value, meaning) inline constexpr uint32_t name = value;
#include "sdk_base/status/FireStatus.def"
#undef FIRE_STATUS

// The SDK's code for a transfer whose data check failed, as it travels through the layer.
inline constexpr uint32_t kDataCheckFailed = static_cast<uint32_t>(ToCode(sdk_status::kDataCheckFailed));

}  // namespace fire_status

}  // namespace TethrixSdk
