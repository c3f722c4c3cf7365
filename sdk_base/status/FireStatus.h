#pragma once
// The IEEE-1394 layer's own 32-bit codes, from the table FireStatus.def. The layer returns them as
// uint32_t; the SDK's calls pass them on unchanged.
#include <cstdint>

namespace TethrixSdk {

namespace fire_status {

#define FIRE_STATUS(name, value, meaning) inline constexpr uint32_t name = value;
#include "sdk_base/status/FireStatus.def"
#undef FIRE_STATUS

}  // namespace fire_status

}  // namespace TethrixSdk
