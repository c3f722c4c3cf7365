#pragma once
// The colour front's way to the SDK frame: the driver state, the image table and the
// descriptor refresh. Images take part in colour management by deriving from SdkColorImage
// beside SdkImage.
#include "camera_sdk/colour/SdkColorImageAccess.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFrameColorAccess : public SdkColorImageAccess {
public:
    bool DriverOpen() override;
    SdkColorImage* FindImage(const SdkImageDescriptor* descriptor) override;
    SdkStatus RefreshDescriptor(SdkImageDescriptor* descriptor, SdkColorImage& image) override;
};

}  // namespace TethrixSdk
