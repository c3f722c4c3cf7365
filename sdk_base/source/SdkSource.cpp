#include "sdk_base/source/SdkSource.h"

#include <cstring>

#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkSource::SdkSource() { std::memset(&descriptor_, 0, sizeof descriptor_); }

SdkSource::~SdkSource() = default;

bool SdkSource::IsOpen() { return false; }
SdkStatus SdkSource::FindCamera(SdkSourceDescriptor*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::Open(SdkSourceDescriptor*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::Close() { return sdk_status::kNotSupported; }
SdkStatus SdkSource::OpenImage(int32_t, const char*, const SdkDriverSettings*, SdkImage*&, SdkSourceDescriptor*,
                               SdkImageDescriptor*) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::CloseImage(SdkImage*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetStatus(SdkCameraStatus*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetConfig(SdkScsiConfig*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::SetConfig(const SdkScsiConfig*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetPropertyList(uint32_t*, void**) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetProperty(int32_t, uint32_t, void*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::SetProperty(int32_t, uint32_t, const void*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::FindFirstProperty(SdkPropertyRecord*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::FindNextProperty(SdkPropertyRecord*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetPropertyStructByName(SdkPropertyRecord*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetFolderList(const char*, uint32_t*, void**) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::FindFirstFolder(const char*, SdkFolderRecord*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::FindNextFolder(SdkFolderRecord*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::ModifyFolder(const char*, const char*, int32_t, int32_t, int32_t, int32_t) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::TestCamera(int32_t) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::ResetCamera() { return sdk_status::kNotSupported; }
SdkStatus SdkSource::PollImages(SdkPollRecord*) { return sdk_status::kNotSupported; }
void SdkSource::InvalidateImageList() {}
SdkStatus SdkSource::FormatDisk(const DCProgressRecord*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::RecoverDisk() { return sdk_status::kNotSupported; }
SdkStatus SdkSource::CaptureImage() { return sdk_status::kNotSupported; }
SdkStatus SdkSource::DeleteImage(int32_t, const char*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::CopyImageToFolder(int32_t, const char*, const char*, bool, const DCProgressRecord*) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::CopyImageFile(int32_t, const char*, const char*, bool) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::BackUpFileToFolder(SdkSourceDescriptor*, int32_t, const char*) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::ListImages(const char*, int32_t, SdkGlobalArray*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::GetImageInfoByName(const char*, uint32_t*, uint16_t*, uint16_t*) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::GetImageInfo(int32_t, uint32_t*, uint16_t*, uint16_t*) { return sdk_status::kNotSupported; }
std::unique_ptr<SdkCompanionList> SdkSource::OpenCompanionsByName(const char*, const char*) { return nullptr; }
std::unique_ptr<SdkCompanionList> SdkSource::OpenCompanions(const char*, int32_t) { return nullptr; }
SdkStatus SdkSource::ReadFileByName(const char*, uint32_t, void*, int32_t, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::ReadImageData(int32_t, uint32_t, void*, int32_t, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::WriteImageData(int32_t, uint32_t, const void*, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::WriteFileByName(const char*, uint32_t, const void*, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}

SdkStatus SdkSource::ReplaceImageData(int32_t number, SdkImageRewrite& rewrite) {
    const SdkImageRewrite& r = rewrite;
    rewrite.landed = false;
    if (r.bytes == nullptr || r.firstChanged > r.endChanged || r.endChanged > r.size) return sdk_status::kInvalid;
    if (r.firstChanged < r.endChanged) {
        const SdkStatus written =
            WriteImageData(number, r.endChanged - r.firstChanged, r.bytes + r.firstChanged, r.firstChanged, 0);
        if (written != 0) return written;
    }
    if (r.size != r.oldSize) {
        if (const SdkStatus resized = SetImageSize(number, r.size)) return resized;
    }
    rewrite.landed = true;
    return sdk_status::kOk;
}
SdkStatus SdkSource::GetImageName(int32_t, std::string&) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::LoadFirmware(SdkSourceDescriptor*, const char*, const DCProgressRecord*) {
    return sdk_status::kNotSupported;
}
SdkStatus SdkSource::LoadImageFile(SdkSourceDescriptor*, const char*, const DCProgressRecord*) {
    return sdk_status::kNotSupported;
}

SdkStatus SdkSource::GetDeviceHandle(uint32_t* device) {
    if (device != nullptr) {
        *device = 0;
    }
    return sdk_status::kNotSupported;
}

void SdkSource::OnStatus(uint32_t) {}
SdkStatus SdkSource::SetImageSize(int32_t, uint32_t) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::SetImageKind(int32_t, int32_t) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::RenameImage(int32_t, const char*, const char*, const void*) { return sdk_status::kNotSupported; }
SdkStatus SdkSource::FindImage(SdkSourceDescriptor*, int32_t*, const char*, SdkImageEntry*) {
    return sdk_status::kNotSupported;
}

}  // namespace TethrixSdk
