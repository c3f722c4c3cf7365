#include "foundation/PixelArray.h"

#include <cstddef>

namespace PictavelCore {

uint8_t* PixelArray::GetPixelAddress(int32_t x, int32_t y) {
    auto* data = static_cast<uint8_t*>(GetData());
    if (!data) return nullptr;
    const ptrdiff_t bytesPerPixel = ptrdiff_t(samplesPerPixel_) * bytesPerSample_;
    const ptrdiff_t offset = ptrdiff_t(x) * bytesPerPixel + ptrdiff_t(y) * rowStride_;
    return data + offset;
}

void PixelArray::SetPixelType(int32_t type) {
    pixelType_ = type;
    switch (type) {
        case kGray:
            samplesPerPixel_ = 1;
            break;
        case kXRGB:
        case kBGRX:
        case kFourSamples:
            samplesPerPixel_ = 4;
            break;
        default:
            samplesPerPixel_ = 3;
            break;
    }
}

}  // namespace PictavelCore
