#include "tests/support/camera_sdk/FakeSdkImage.h"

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

int32_t FakeSdkImage::Answer(const std::string& operation) {
    calls_.push_back(operation);
    const auto scripted = statuses_.find(operation);
    return scripted == statuses_.end() ? 0 : scripted->second;
}

bool FakeSdkImage::IsValid() { return validOverride_ < 0 ? SdkImage::IsValid() : validOverride_ == 1; }

int32_t FakeSdkImage::GetExtension(int32_t, void*) { return Answer("GetExtension"); }
int32_t FakeSdkImage::SetExtension(int32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    return Answer("SetExtension");
}
int32_t FakeSdkImage::GetHidden(int32_t, void*) { return Answer("GetHidden"); }
int32_t FakeSdkImage::SetHidden(int32_t, void*) { return Answer("SetHidden"); }
int32_t FakeSdkImage::SetProcessingDirectory(const char*) { return Answer("SetProcessingDirectory"); }
int32_t FakeSdkImage::GetProcessingDirectory(char*) { return Answer("GetProcessingDirectory"); }
int32_t FakeSdkImage::SetImageType(int32_t, int32_t) { return Answer("SetImageType"); }
int32_t FakeSdkImage::GetImageType(int32_t*) { return Answer("GetImageType"); }
int32_t FakeSdkImage::SetRotateType(float) { return Answer("SetRotateType"); }
int32_t FakeSdkImage::GetRotateType(float*) { return Answer("GetRotateType"); }
int32_t FakeSdkImage::SetWhiteBalance(int32_t, const uint16_t*) { return Answer("SetWhiteBalance"); }
int32_t FakeSdkImage::GetWhiteBalance(int32_t*, uint16_t*) { return Answer("GetWhiteBalance"); }

int32_t FakeSdkImage::CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t*) {
    lastRect_ = *sensorRect;
    return Answer("CalculateWhiteBalance");
}

int32_t FakeSdkImage::SetImageDescription(SdkImageDescriptor*, int32_t, void*) { return Answer("SetImageDescription"); }
int32_t FakeSdkImage::SetSubSample(uint16_t) { return Answer("SetSubSample"); }
int32_t FakeSdkImage::GetSubSample(uint16_t*) { return Answer("GetSubSample"); }
int32_t FakeSdkImage::SetImagePadBytes(uint8_t) { return Answer("SetImagePadBytes"); }
int32_t FakeSdkImage::GetImagePadBytes(uint8_t*) { return Answer("GetImagePadBytes"); }

// The fake's sensor is the output turned by half a turn of its coordinates: x and y swap.
int32_t FakeSdkImage::MapWindowToSensor(SdkRect16* rect) {
    std::swap(rect->x, rect->y);
    return Answer("MapWindowToSensor");
}

int32_t FakeSdkImage::MapWindowFromSensor(SdkRect16* rect) {
    std::swap(rect->x, rect->y);
    return Answer("MapWindowFromSensor");
}

int32_t FakeSdkImage::UpdateDescriptorGeometry(SdkOutputGeometry* geometry) {
    geometry->channels = kMarkerChannels;
    return Answer("UpdateDescriptorGeometry");
}

int32_t FakeSdkImage::SetOutputWindow(const SdkRect16* sensorRect) {
    lastRect_ = *sensorRect;
    return Answer("SetOutputWindow");
}

int32_t FakeSdkImage::GetOutputWindow(SdkRect16* sensorRect) {
    *sensorRect = SdkRect16{1, 2, 30, 40};
    return Answer("GetOutputWindow");
}

int32_t FakeSdkImage::GetThumbnail(void*) { return Answer("GetThumbnail"); }
int32_t FakeSdkImage::GetImage(SdkImageBuffer*, void*) { return Answer("GetImage"); }
int32_t FakeSdkImage::SaveProcessParameters() { return Answer("SaveProcessParameters"); }
int32_t FakeSdkImage::GetSoundInfo(int32_t, SdkSoundInfo*) { return Answer("GetSoundInfo"); }
int32_t FakeSdkImage::GetSound(SdkSoundInfo*, void*) { return Answer("GetSound"); }
void FakeSdkImage::SetEntryIndex(int32_t) { Answer("SetEntryIndex"); }
int32_t FakeSdkImage::GetEntryIndex(int32_t* index) {
    *index = 0;
    return Answer("GetEntryIndex");
}
int32_t FakeSdkImage::LoadCache(void*, int32_t, int32_t*) { return Answer("LoadCache"); }
int32_t FakeSdkImage::CleanupCache() { return Answer("CleanupCache"); }
int32_t FakeSdkImage::DecompressCache(int32_t) { return Answer("DecompressCache"); }

int32_t FakeSdkImage::UpdateColorSpace(int32_t, char* tag, int32_t*) {
    std::memcpy(own_.colorSpace, "sRGB", 4);
    std::memcpy(tag, "sRGB", 4);
    return Answer("UpdateColorSpace");
}

int32_t FakeSdkImage::SetImageName(const char* name) {
    const int32_t status = Answer("SetImageName");
    if (status == 0) {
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

int32_t FakeSdkImage::WriteWhiteBalanceFile(const char*, const char*) { return Answer("WriteWhiteBalanceFile"); }
