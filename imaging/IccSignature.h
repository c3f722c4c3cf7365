#pragma once
// The four-character signatures of ICC profiles ('RGB ', 'scnr', 'desc', ...) as the 32-bit
// values the colour layer reports and searches by: the big-endian bytes read in host order.
#include <cstdint>

namespace PictavelCore {

constexpr uint32_t IccSignature(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

static_assert(IccSignature("acsp") == 0x61637370u);

}  // namespace PictavelCore
