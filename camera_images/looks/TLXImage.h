#pragma once
// Ties the imaging library to the camera SDK: opens the SDK (without its IEEE-1394 manager)
// when the image pool starts, and describes the SDK's looks as named colour spaces with
// three lists of their names, sorted without regard to case. Closes the SDK when the pool
// ends.
#include <cstdint>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_images/looks/TLXSDKLookDesc.h"
#include "foundation/OrxRef.h"

namespace PictavelCore {

// The two SDK calls, which tests replace.
struct TLXImageSdkCalls {
    int32_t (*openDriver)(const SdkVersionRecord* version, uint32_t flags);
    int32_t (*closeDriver)();
};

class TLXImage {
public:
    enum class Look { kProduct, kPortrait, kProductReduced, kPortraitReduced, kProductGrayscale, kPortraitGrayscale };

    // Opens the SDK and builds the descriptors and the lists. 1700 when the SDK does not
    // open; the colour engine's own start-up code when it started with one (the SDK then
    // stays open until CloseDriver).
    static void OpenDriver();
    // Closes the SDK and lets the four colour looks go; the grayscale looks and the lists stay.
    static void CloseDriver();

    static TLXImageSdkCalls& SdkCalls();
    static OrxRef<TLXSDKLookDesc> GetDescriptor(Look look);
    // Product, portrait, product grayscale and portrait grayscale.
    static const std::vector<std::string>& GetLookList();
    // All six.
    static const std::vector<std::string>& GetFullList();
    static const std::vector<std::string>& GetGrayscaleList();

    // Empties the descriptors and lists and puts the real SDK calls back, so that each test
    // starts as the process does (defined in camera_images/testing, which tests link and the
    // program does not).
    static void ResetForTesting();

private:
    static void ResetState();
};

}  // namespace PictavelCore
