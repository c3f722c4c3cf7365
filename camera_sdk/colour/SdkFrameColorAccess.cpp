#include "camera_sdk/colour/SdkFrameColorAccess.h"

#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

bool SdkFrameColorAccess::DriverOpen() { return SdkFrame::DriverState() != nullptr; }

SdkColorImage* SdkFrameColorAccess::FindImage(const SdkImageDescriptor* descriptor) {
    if (!descriptor || descriptor->handle <= 0) return nullptr;
    SdkImageLookup lookup = SdkFindImageByHandle(descriptor->handle);
    return lookup.image ? dynamic_cast<SdkColorImage*>(lookup.image) : nullptr;
}

// The image's own descriptor, the colour-space tag of the output type, the output geometry.
SdkStatus SdkFrameColorAccess::RefreshDescriptor(SdkImageDescriptor* descriptor, SdkColorImage& image) {
    auto* sdkImage = dynamic_cast<SdkImage*>(&image);
    if (!sdkImage) return sdk_status::kInvalid;
    const SdkStatus status = SdkRefreshDescriptor(*sdkImage, descriptor);
    int32_t channels = 0;
    const SdkStatus tagged = sdkImage->UpdateColorSpace(descriptor->outputType, descriptor->colorSpace, &channels);
    return status ? status : tagged;
}

}  // namespace TethrixSdk
