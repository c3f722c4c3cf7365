#include "foundation/PixelArray.h"

#include <cstddef>

namespace PictavelCore {

uint8_t* PixelArray::PixelAddress(int32_t x, int32_t y) {
    auto* data = static_cast<uint8_t*>(GetData());
    if (!data) return nullptr;
    const ptrdiff_t offset = ptrdiff_t(x) * step_ * bytesPerPixel_ + ptrdiff_t(y) * rowStride_;
    return data + offset;
}

void PixelArray::SetPixelType(int32_t type) {
    pixelType_ = type;
    switch (type) {
        case 0: bytesPerPixel_ = 1; break;
        case 3:
        case 4:
        case 6: bytesPerPixel_ = 4; break;
        default: bytesPerPixel_ = 3; break;
    }
}

}  // namespace PictavelCore
