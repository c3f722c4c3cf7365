#include "camera_sdk/frame/SdkJpegConversion.h"

namespace {

// The raw image layer's converter plugs in here.
constexpr SdkJpegConversion::Convert kBuiltIn = nullptr;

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
