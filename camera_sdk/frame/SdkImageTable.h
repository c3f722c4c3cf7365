#pragma once
// Image handle -> image object (not owned).

#include "camera_sdk/frame/SdkHandleTable.h"

namespace TethrixSdk {

class SdkImage;

class SdkImageTable : public SdkHandleTable<SdkImage> {
public:
    SdkImageTable() : SdkHandleTable<SdkImage>(SdkHandleCounters::ImageCounter()) {}
};

}  // namespace TethrixSdk
