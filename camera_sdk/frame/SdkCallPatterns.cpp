#include "camera_sdk/frame/SdkCallPatterns.h"

#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkSourceLookup SdkFindSource(const SdkSourceDescriptor* descriptor, SdkOpenCheck check) {
    if (descriptor == nullptr) {
        return {sdk_status::kInvalid, nullptr};
    }
    if (descriptor->handle == 0) {
        return {sdk_status::kNoHandle, nullptr};
    }
    SdkSourceTable* sources = SdkFrame::Sources();
    SdkSource* source = sources != nullptr ? sources->Find(static_cast<int32_t>(descriptor->handle)) : nullptr;
    if (source == nullptr) {
        return {sdk_status::kInvalid, nullptr};
    }
    if (check == SdkOpenCheck::Required && !source->IsOpen()) {
        return {sdk_status::kSourceNotOpen, nullptr};
    }
    return {sdk_status::kOk, source};
}

SdkImageLookup SdkFindImageByHandle(int32_t handle) {
    SdkImageTable* images = SdkFrame::Images();
    SdkImage* image = images != nullptr ? images->Find(handle) : nullptr;
    if (image == nullptr) {
        return {sdk_status::kInvalid, nullptr};
    }
    return {sdk_status::kOk, image};
}

SdkImageLookup SdkFindImage(const SdkImageDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return {sdk_status::kNullImageDescriptor, nullptr};
    }
    return SdkFindImageByHandle(descriptor->handle);
}

SdkStatus SdkRefreshDescriptor(SdkImage& image, SdkImageDescriptor* descriptor) {
    image.GetImageInfo(descriptor);
    return image.UpdateDescriptorGeometry(&descriptor->geometry);
}

SdkStatus SdkFinishImageCall(SdkStatus operationStatus, SdkImage& image, SdkImageDescriptor* descriptor) {
    if (operationStatus != 0) {
        return operationStatus;
    }
    // A callback of the operation may have closed the image: its caller's descriptor stays as
    // the close left it.
    if (SdkFindImage(descriptor).image != &image) {
        return operationStatus;
    }
    return SdkRefreshDescriptor(image, descriptor);
}

}  // namespace TethrixSdk
