#pragma once
// Statuses of the SDK's camera calls that the core tells apart and that the SDK's header does
// not name.
#include <cstdint>

namespace TethrixCore {

// The camera is busy with another command; the call may succeed when repeated.
inline constexpr int32_t kCameraBusy = 0x1040000;

}  // namespace TethrixCore
