#pragma once
// The three process-wide id counters of the handle tables. They are never reset, so a
// handle is never handed out twice while the process runs.

#include <cstdint>

namespace TethrixSdk {

namespace SdkHandleCounters {

// Advances the counter by 1, and once more when the low 16 bits became 0.
uint32_t Advance(uint32_t& counter);

uint32_t& SourceCounter();
uint32_t& ImageCounter();
uint32_t& TransferCounter();

}  // namespace SdkHandleCounters

}  // namespace TethrixSdk
