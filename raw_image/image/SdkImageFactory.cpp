#include "raw_image/image/SdkImageFactory.h"

namespace {

SdkImageFactory*& Installed() {
    static SdkImageFactory* factory = nullptr;
    return factory;
}

}  // namespace

SdkImageFactory* SdkImageFactory::Current() { return Installed(); }

SdkImageFactory* SdkImageFactory::Install(SdkImageFactory* factory) {
    SdkImageFactory* previous = Installed();
    Installed() = factory;
    return previous;
}
