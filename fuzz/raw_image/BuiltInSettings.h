#pragma once
// The driver settings of the raw image layer's fuzz targets: the built-in ones, with the images
// finding their in-memory source through the tests' handle lookup, which lives as long as the
// process.
#include "sdk_base/source/SdkDriverSettings.h"
#include "tests/support/raw_image/TestHandleLookup.h"

namespace TethrixSdk::fuzzing {

inline const SdkDriverSettings* BuiltInSettings()
{
    static const TestHandleLookup handles;
    static const SdkDriverSettings settings = [] {
        SdkDriverSettings built{};
        built.SetBuiltInConstants();
        return built;
    }();
    return &settings;
}

}  // namespace TethrixSdk::fuzzing
