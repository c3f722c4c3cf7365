#pragma once
// The two call patterns of the C interface: finding the source behind a source
// descriptor and the image behind an image descriptor, and bringing the caller's image
// descriptor up to date after an image call.

#include <cstdint>

#include "camera_sdk/include/tethrix_sdk.h"

class SdkImage;
class SdkSource;

struct SdkSourceLookup {
    int32_t status;
    SdkSource* source;
};

struct SdkImageLookup {
    int32_t status;
    SdkImage* image;
};

enum class SdkOpenCheck { None, Required };

// Null descriptor DC_STATUS_INVALID; handle 0 DC_STATUS_NO_HANDLE; SDK closed or unknown
// handle DC_STATUS_INVALID; with the open check, a source that is not open
// DC_STATUS_SOURCE_NOT_OPEN.
SdkSourceLookup SdkFindSource(const SdkSourceDescriptor* descriptor, SdkOpenCheck check);

// Handle 0, SDK closed or unknown handle: DC_STATUS_INVALID.
SdkImageLookup SdkFindImageByHandle(int32_t handle);

// Null descriptor DC_STATUS_NULL_IMAGE_DESCRIPTOR, then SdkFindImageByHandle.
SdkImageLookup SdkFindImage(const SdkImageDescriptor* descriptor);

// Copies the image's own descriptor over the caller's and refills its output geometry;
// the status of the geometry.
int32_t SdkRefreshDescriptor(SdkImage& image, SdkImageDescriptor* descriptor);

// The tail of the image-call pattern: a failing operation is answered at once, else the
// refresh follows.
int32_t SdkFinishImageCall(int32_t operationStatus, SdkImage& image, SdkImageDescriptor* descriptor);
