#include "imaging/ByteSwap.h"

#include "platform/ByteOrder.h"

namespace PictavelCore {

void ByteSwap16Array(uint16_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) words[i] = Platform::Swap16(words[i]);
}

void ByteSwap32Array(uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) words[i] = Platform::Swap32(words[i]);
}

}  // namespace PictavelCore
