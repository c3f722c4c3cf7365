#include "tests/support/raw_image/FakeSdkImage.h"

#include <algorithm>
#include <cstring>

using namespace TethrixSdk;

FakeSdkImage::FakeSdkImage(const SdkSourceDescriptor* source, const std::string& name)
    : SdkImage(source, nullptr), name_(name) {
    own_.outputType = 4;
    own_.number = kMarkerNumber;
    own_.colorFlag = 1;
    own_.family = 4;
    own_.whiteBalanceFileStatus = 0x6607;
    own_.name = name_.c_str();
}

FakeSdkImage::~FakeSdkImage() { ++Destroyed(); }

int& FakeSdkImage::Destroyed() {
    static int count = 0;
    return count;
}

int FakeSdkImage::CallCount(const std::string& operation) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), operation));
}

SdkStatus FakeSdkImage::Answer(const std::string& operation) {
    calls_.push_back(operation);
    const auto scripted = statuses_.find(operation);
    return scripted == statuses_.end() ? sdk_status::kOk : scripted->second;
}

bool FakeSdkImage::IsValid() { return validOverride_ < 0 ? SdkImage::IsValid() : validOverride_ == 1; }

SdkStatus FakeSdkImage::GetExtension(int32_t, void*) { return Answer("GetExtension"); }
SdkStatus FakeSdkImage::SetExtension(int32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    return Answer("SetExtension");
}
SdkStatus FakeSdkImage::GetHidden(int32_t, void*) { return Answer("GetHidden"); }
SdkStatus FakeSdkImage::SetHidden(int32_t, void*) { return Answer("SetHidden"); }
SdkStatus FakeSdkImage::SetProcessingDirectory(const char*) { return Answer("SetProcessingDirectory"); }
SdkStatus FakeSdkImage::GetProcessingDirectory(char*) { return Answer("GetProcessingDirectory"); }
SdkStatus FakeSdkImage::SetImageType(int32_t, int32_t) { return Answer("SetImageType"); }
SdkStatus FakeSdkImage::GetImageType(int32_t*) { return Answer("GetImageType"); }
SdkStatus FakeSdkImage::SetRotateType(float) { return Answer("SetRotateType"); }
SdkStatus FakeSdkImage::GetRotateType(float*) { return Answer("GetRotateType"); }
SdkStatus FakeSdkImage::SetWhiteBalance(int32_t, const uint16_t*) { return Answer("SetWhiteBalance"); }
SdkStatus FakeSdkImage::GetWhiteBalance(int32_t*, uint16_t*) { return Answer("GetWhiteBalance"); }

SdkStatus FakeSdkImage::CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t*) {
    lastRect_ = *sensorRect;
    return Answer("CalculateWhiteBalance");
}

SdkStatus FakeSdkImage::SetImageDescription(SdkImageDescriptor*, int32_t, void*) {
    return Answer("SetImageDescription");
}
SdkStatus FakeSdkImage::SetSubSample(uint16_t) { return Answer("SetSubSample"); }
SdkStatus FakeSdkImage::GetSubSample(uint16_t*) { return Answer("GetSubSample"); }
SdkStatus FakeSdkImage::SetImagePadBytes(uint8_t) { return Answer("SetImagePadBytes"); }
SdkStatus FakeSdkImage::GetImagePadBytes(uint8_t*) { return Answer("GetImagePadBytes"); }

// The fake's sensor is the output turned by half a turn of its coordinates: x and y swap.
SdkStatus FakeSdkImage::MapWindowToSensor(SdkRect16* rect) {
    std::swap(rect->x, rect->y);
    return Answer("MapWindowToSensor");
}

SdkStatus FakeSdkImage::MapWindowFromSensor(SdkRect16* rect) {
    std::swap(rect->x, rect->y);
    return Answer("MapWindowFromSensor");
}

SdkStatus FakeSdkImage::UpdateDescriptorGeometry(SdkOutputGeometry* geometry) {
    geometry->channels = kMarkerChannels;
    return Answer("UpdateDescriptorGeometry");
}

SdkStatus FakeSdkImage::SetOutputWindow(const SdkRect16* sensorRect) {
    lastRect_ = *sensorRect;
    return Answer("SetOutputWindow");
}

void FakeSdkImage::GetOutputWindow(SdkRect16* sensorRect) {
    *sensorRect = SdkRect16{1, 2, 30, 40};
    calls_.push_back("GetOutputWindow");
}

SdkStatus FakeSdkImage::GetThumbnail(void*) { return Answer("GetThumbnail"); }
SdkStatus FakeSdkImage::GetImage(SdkImageBuffer*, void*) { return Answer("GetImage"); }
SdkStatus FakeSdkImage::SaveProcessParameters() { return Answer("SaveProcessParameters"); }
SdkStatus FakeSdkImage::GetSoundInfo(int32_t, SdkSoundInfo*) { return Answer("GetSoundInfo"); }
SdkStatus FakeSdkImage::GetSound(SdkSoundInfo*, void*) { return Answer("GetSound"); }
void FakeSdkImage::SetEntryIndex(int32_t) { calls_.push_back("SetEntryIndex"); }
void FakeSdkImage::GetEntryIndex(int32_t* index) {
    *index = 0;
    calls_.push_back("GetEntryIndex");
}
SdkStatus FakeSdkImage::LoadCache(void*, int32_t, int32_t*) { return Answer("LoadCache"); }
SdkStatus FakeSdkImage::CleanupCache() { return Answer("CleanupCache"); }
SdkStatus FakeSdkImage::DecompressCache(int32_t) { return Answer("DecompressCache"); }

SdkStatus FakeSdkImage::UpdateColorSpace(int32_t, char* tag, int32_t*) {
    std::memcpy(own_.colorSpace, "sRGB", 4);
    std::memcpy(tag, "sRGB", 4);
    return Answer("UpdateColorSpace");
}

SdkStatus FakeSdkImage::SetImageName(const char* name) {
    const SdkStatus status = Answer("SetImageName");
    if (status == sdk_status::kOk) {
        name_ = name;
        own_.name = name_.c_str();
    }
    return status;
}

SdkImageDescriptor* FakeSdkImage::GetImageInfo(SdkImageDescriptor* buffer) {
    calls_.push_back("GetImageInfo");
    std::memcpy(buffer, &own_, sizeof own_);
    return buffer;
}

void FakeSdkImage::SetHandle(int32_t handle) {
    calls_.push_back("SetHandle");
    own_.handle = handle;
}

SdkStatus FakeSdkImage::WriteWhiteBalanceFile(const char*, const char*) { return Answer("WriteWhiteBalanceFile"); }
