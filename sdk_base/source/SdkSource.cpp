#include "sdk_base/source/SdkSource.h"

#include <cstring>

#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/status/SdkStatus.h"

SdkSource::SdkSource() { std::memset(&descriptor_, 0, sizeof descriptor_); }

SdkSource::~SdkSource() = default;

bool SdkSource::IsOpen() { return false; }
int32_t SdkSource::FindCamera(SdkSourceDescriptor*) { return sdk_status::kNotSupported; }
int32_t SdkSource::Open(SdkSourceDescriptor*) { return sdk_status::kNotSupported; }
int32_t SdkSource::Close() { return sdk_status::kNotSupported; }
int32_t SdkSource::OpenImage(int32_t, const char*, const SdkDriverSettings*, SdkImage*&, SdkSourceDescriptor*,
                             SdkImageDescriptor*) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::CloseImage(SdkImage*) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetStatus(SdkCameraStatus*) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetConfig(SdkScsiConfig*) { return sdk_status::kNotSupported; }
int32_t SdkSource::SetConfig(const SdkScsiConfig*) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetPropertyList(uint32_t*, void**) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetProperty(int32_t, uint32_t, void*) { return sdk_status::kNotSupported; }
int32_t SdkSource::SetProperty(int32_t, uint32_t, const void*) { return sdk_status::kNotSupported; }
int32_t SdkSource::FindFirstProperty(SdkPropertyRecord*) { return sdk_status::kNotSupported; }
int32_t SdkSource::FindNextProperty(SdkPropertyRecord*) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetPropertyStructByName(SdkPropertyRecord*) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetFolderList(const char*, uint32_t*, void**) { return sdk_status::kNotSupported; }
int32_t SdkSource::FindFirstFolder(const char*, SdkFolderRecord*) { return sdk_status::kNotSupported; }
int32_t SdkSource::FindNextFolder(SdkFolderRecord*) { return sdk_status::kNotSupported; }
int32_t SdkSource::ModifyFolder(const char*, const char*, int32_t, int32_t, int32_t, int32_t) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::TestCamera(int32_t) { return sdk_status::kNotSupported; }
int32_t SdkSource::ResetCamera() { return sdk_status::kNotSupported; }
int32_t SdkSource::PollImages(SdkPollRecord*) { return sdk_status::kNotSupported; }
void SdkSource::InvalidateImageList() {}
int32_t SdkSource::FormatDisk(const DCProgressRecord*) { return sdk_status::kNotSupported; }
int32_t SdkSource::RecoverDisk() { return sdk_status::kNotSupported; }
int32_t SdkSource::CaptureImage() { return sdk_status::kNotSupported; }
int32_t SdkSource::DeleteImage(int32_t, const char*) { return sdk_status::kNotSupported; }
int32_t SdkSource::CopyImageToFolder(int32_t, const char*, const char*, bool, const DCProgressRecord*) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::CopyImageFile(int32_t, const char*, const char*, bool) { return sdk_status::kNotSupported; }
int32_t SdkSource::BackUpFileToFolder(SdkSourceDescriptor*, int32_t, const char*) { return sdk_status::kNotSupported; }
int32_t SdkSource::ListImages(const char*, int32_t, SdkGlobalArray*) { return sdk_status::kNotSupported; }
int32_t SdkSource::GetImageInfoByName(const char*, uint32_t*, uint16_t*, uint16_t*) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::GetImageInfo(int32_t, uint32_t*, uint16_t*, uint16_t*) { return sdk_status::kNotSupported; }
std::unique_ptr<SdkCompanionList> SdkSource::OpenCompanionsByName(const char*, const char*) { return nullptr; }
std::unique_ptr<SdkCompanionList> SdkSource::OpenCompanions(const char*, int32_t) { return nullptr; }
int32_t SdkSource::ReadFileByName(const char*, uint32_t, void*, int32_t, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::ReadImageData(int32_t, uint32_t, void*, int32_t, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::WriteImageData(int32_t, uint32_t, const void*, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::WriteFileByName(const char*, uint32_t, const void*, uint32_t, int32_t) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::GetImageName(int32_t, std::string&) { return sdk_status::kNotSupported; }
int32_t SdkSource::LoadFirmware(SdkSourceDescriptor*, const char*, const DCProgressRecord*) {
    return sdk_status::kNotSupported;
}
int32_t SdkSource::LoadImageFile(SdkSourceDescriptor*, const char*, const DCProgressRecord*) {
    return sdk_status::kNotSupported;
}

int32_t SdkSource::GetDeviceHandle(uint32_t* device) {
    if (device != nullptr) {
        *device = 0;
    }
    return sdk_status::kNotSupported;
}

void SdkSource::OnStatus(uint32_t) {}
int32_t SdkSource::SetImageSize(int32_t, uint32_t) { return sdk_status::kNotSupported; }
int32_t SdkSource::SetImageKind(int32_t, int32_t) { return sdk_status::kNotSupported; }
int32_t SdkSource::RenameImage(int32_t, const char*, const char*, const void*) { return sdk_status::kNotSupported; }
int32_t SdkSource::FindImage(SdkSourceDescriptor*, int32_t*, const char*, SdkImageEntry*) {
    return sdk_status::kNotSupported;
}
