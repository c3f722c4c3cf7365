#pragma once
// Statuses of the SDK's camera calls that the core tells apart and that the SDK's header does
// not name.
#include <cstdint>

namespace TethrixCore {

// The camera is busy with another command; the call may succeed when repeated.
inline constexpr int32_t kCameraBusy = 0x1040000;
// A delete that failed or lost its answer, whose name holds a file of the same listing that the
// SDK could not show to be the one asked for: it stays on the camera. A caller that shows it to
// be its picture by its bytes asks again.
inline constexpr int32_t kDeleteUnproven = 0x5F12;

}  // namespace TethrixCore
