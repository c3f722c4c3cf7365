#pragma once
// Numbers in the JPEG segments and TIFF structures that the exporters write are big-endian:
// these store a 16- or 32-bit value high byte first.
#include <cstdint>

namespace PictavelCore {

inline void PutBigEndian16(uint8_t* out, uint16_t value) {
    out[0] = uint8_t(value >> 8);
    out[1] = uint8_t(value);
}

inline void PutBigEndian32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

}  // namespace PictavelCore
