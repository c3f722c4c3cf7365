#pragma once
// The two call patterns of the C interface: finding the source behind a source
// descriptor and the image behind an image descriptor, and bringing the caller's image
// descriptor up to date after an image call.

#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkImage;
class SdkSource;

struct SdkSourceLookup {
    SdkStatus status;
    SdkSource* source;
};

struct SdkImageLookup {
    SdkStatus status;
    SdkImage* image;
};

enum class SdkOpenCheck { None, Required };

// Null descriptor sdk_status::kInvalid; handle 0 sdk_status::kNoHandle; SDK closed or unknown
// handle sdk_status::kInvalid; with the open check, a source that is not open
// sdk_status::kSourceNotOpen.
SdkSourceLookup SdkFindSource(const SdkSourceDescriptor* descriptor, SdkOpenCheck check);

// Handle 0, SDK closed or unknown handle: sdk_status::kInvalid.
SdkImageLookup SdkFindImageByHandle(int32_t handle);

// Null descriptor sdk_status::kNullImageDescriptor, then SdkFindImageByHandle.
SdkImageLookup SdkFindImage(const SdkImageDescriptor* descriptor);

// Copies the image's own descriptor over the caller's and refills its output geometry;
// the status of the geometry.
SdkStatus SdkRefreshDescriptor(SdkImage& image, SdkImageDescriptor* descriptor);

// The tail of the image-call pattern: a failing operation is answered at once, else the
// refresh follows, unless the image was closed meanwhile (from a callback of the operation).
SdkStatus SdkFinishImageCall(SdkStatus operationStatus, SdkImage& image, SdkImageDescriptor* descriptor);

}  // namespace TethrixSdk
