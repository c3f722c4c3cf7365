#pragma once
// What a lossless JPEG stream reads as once its bytes are used up: FF FF D9 FF over and over, in
// which a marker search finds EOI. One filler serves a whole decode, the segments cut from the
// stream included, so the filler goes on where the last read past the end left it.
#include <cstdint>

namespace TethrixSdk {

class LosslessJpegFiller {
public:
    uint8_t Next() { return kBytes[index_++ & 3]; }

private:
    static constexpr uint8_t kBytes[4] = {0xFF, 0xFF, 0xD9, 0xFF};
    uint32_t index_ = 0;
};

}  // namespace TethrixSdk
