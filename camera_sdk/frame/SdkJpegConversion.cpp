#include "camera_sdk/frame/SdkJpegConversion.h"

#include "raw_image/formats/SdkJpegConverter.h"

namespace {

// The raw image layer's converter.
constexpr SdkJpegConversion::Convert kBuiltIn = &ConvertImageToJpeg;

SdkJpegConversion::Convert& Installed() {
    static SdkJpegConversion::Convert convert = kBuiltIn;
    return convert;
}

}  // namespace

namespace SdkJpegConversion {

Convert Current() { return Installed(); }

Convert Replace(Convert convert) {
    const Convert previous = Installed();
    Installed() = convert != nullptr ? convert : kBuiltIn;
    return previous;
}

}  // namespace SdkJpegConversion
