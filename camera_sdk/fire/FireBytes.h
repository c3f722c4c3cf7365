#pragma once
// Big-endian quadlets as they travel on the IEEE-1394 bus.
#include <cstddef>
#include <cstdint>

namespace fire {

inline uint32_t ReadBig32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

inline void WriteBig32(uint8_t* bytes, uint32_t value) {
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}

inline void WriteBig24(uint8_t* bytes, uint32_t value) {
    bytes[0] = uint8_t(value >> 16);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value);
}

inline void WriteBig16(uint8_t* bytes, uint16_t value) {
    bytes[0] = uint8_t(value >> 8);
    bytes[1] = uint8_t(value);
}

// Host-order quadlets to their wire bytes and back.
inline void QuadletsToWire(const uint32_t* quadlets, size_t count, uint8_t* wire) {
    for (size_t i = 0; i < count; ++i) WriteBig32(wire + 4 * i, quadlets[i]);
}

inline void QuadletsFromWire(const uint8_t* wire, size_t count, uint32_t* quadlets) {
    for (size_t i = 0; i < count; ++i) quadlets[i] = ReadBig32(wire + 4 * i);
}

}  // namespace fire
