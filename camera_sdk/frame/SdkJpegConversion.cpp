#include "camera_sdk/frame/SdkJpegConversion.h"

#include "camera_sdk/frame/SdkJpegConverter.h"

namespace TethrixSdk {

namespace {

// The raw image layer's converter.
constexpr SdkJpegConversion::Convert kBuiltIn = &ConvertImageToJpeg;

SdkJpegConversion::Convert& InstalledConversion() {
    static SdkJpegConversion::Convert convert = kBuiltIn;
    return convert;
}

}  // namespace

namespace SdkJpegConversion {

Convert Current() { return InstalledConversion(); }

Convert Replace(Convert convert) {
    const Convert previous = InstalledConversion();
    InstalledConversion() = convert != nullptr ? convert : kBuiltIn;
    return previous;
}

}  // namespace SdkJpegConversion

}  // namespace TethrixSdk
