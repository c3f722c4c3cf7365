#include "camera_sdk/frame/SdkSourceFactory.h"

namespace {

SdkSourceFactory::Creators& Installed() {
    static SdkSourceFactory::Creators creators = SdkSourceFactory::BuiltIn();
    return creators;
}

}  // namespace

namespace SdkSourceFactory {

Creators BuiltIn() {
    // The source classes add themselves here as they arrive.
    return Creators{};
}

const Creators& Current() { return Installed(); }

Creators Replace(const Creators& creators) {
    const Creators previous = Installed();
    Installed() = creators;
    return previous;
}

}  // namespace SdkSourceFactory
