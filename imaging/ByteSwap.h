#pragma once
// Reverses the bytes of each word in place (the TIFF and Exif writers store big-endian).
#include <cstddef>
#include <cstdint>

namespace PictavelCore {

void ByteSwap16Array(uint16_t* words, size_t count);
void ByteSwap32Array(uint32_t* words, size_t count);

}  // namespace PictavelCore
