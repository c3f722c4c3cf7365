#pragma once
// Quadlets as they travel on the IEEE-1394 bus: big-endian.
#include <cstddef>
#include <cstdint>

#include "platform/ByteOrder.h"

namespace TethrixSdk {

namespace fire {

// Host-order quadlets to their wire bytes and back.
inline void QuadletsToWire(const uint32_t* quadlets, size_t count, uint8_t* wire) {
    for (size_t i = 0; i < count; ++i) Platform::StoreBig32(wire + 4 * i, quadlets[i]);
}

inline void QuadletsFromWire(const uint8_t* wire, size_t count, uint32_t* quadlets) {
    for (size_t i = 0; i < count; ++i) quadlets[i] = Platform::LoadBig32(wire + 4 * i);
}

}  // namespace fire

}  // namespace TethrixSdk
