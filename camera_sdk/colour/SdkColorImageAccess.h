#pragma once
// How the DCTCMS functions reach the SDK's state and images: through the frame unless a
// test installs its own.
#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/colour/SdkColorImage.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkColorImageAccess {
public:
    virtual ~SdkColorImageAccess() = default;

    // True while the SDK is open (a driver state exists).
    virtual bool DriverOpen() = 0;
    // The image registered under the descriptor's handle; null for a handle not positive or unknown.
    virtual SdkColorImage* FindImage(const SdkImageDescriptor* descriptor) = 0;
    // The descriptor refresh after a colour call: copy, colour-space tag, output geometry.
    virtual SdkStatus RefreshDescriptor(SdkImageDescriptor* descriptor, SdkColorImage& image) = 0;

    // Installs `access` (null: back to the frame) and answers the one it replaces.
    static SdkColorImageAccess* Install(SdkColorImageAccess* access);
    static SdkColorImageAccess* Current();  // never null
};

}  // namespace TethrixSdk
