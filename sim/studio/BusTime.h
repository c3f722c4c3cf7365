#pragma once
// The time data takes on a simulated bus held to its rate (`rate=`, sim/studio/SceneFile.h): the
// IEEE-1394 cameras', the SCSI bus's and the plug-in cameras' buses charge every request by it.
// Header-only: the plug-in modules and the SDK each compile their own copy.
#include <cstdint>

namespace simscene {

// The nanoseconds `bytes` take at `bytesPerSecond` (not 0), rounded up, so that no run of small
// requests gains the parts of a nanosecond.
constexpr uint64_t BusNanoseconds(uint64_t bytes, uint64_t bytesPerSecond) {
    return bytes / bytesPerSecond * 1000000000u +
           ((bytes % bytesPerSecond) * 1000000000u + bytesPerSecond - 1) / bytesPerSecond;
}

}  // namespace simscene
