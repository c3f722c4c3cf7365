#pragma once
// The core's millisecond ticks: the platform clock truncated to 32 bits, so they wrap every
// 49.7 days. Differences of ticks are taken in uint32_t.
#include <cstdint>

#include "platform/Clock.h"

namespace TethrixCore {

inline uint32_t TickCount() { return static_cast<uint32_t>(Platform::NowMs()); }

}  // namespace TethrixCore
