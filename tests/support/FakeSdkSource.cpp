#include "tests/support/FakeSdkSource.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "camera_sdk/frame/SdkImageEntry.h"
#include "tests/support/FakeSdkImage.h"

namespace {

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

FakeSdkSource::FakeSdkSource(int32_t type, uint32_t kind) {
    Descriptor()->type = type;
    Descriptor()->kind = kind;
}

FakeSdkSource::~FakeSdkSource() { ++Destroyed(); }

int& FakeSdkSource::Destroyed() {
    static int count = 0;
    return count;
}

int FakeSdkSource::CallCount(const std::string& operation) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), operation));
}

int32_t FakeSdkSource::Answer(const std::string& operation, const std::string& arguments) {
    calls_.push_back(operation);
    arguments_.push_back(operation + "(" + arguments + ")");
    const auto scripted = statuses_.find(operation);
    return scripted == statuses_.end() ? 0 : scripted->second;
}

bool FakeSdkSource::IsOpen() { return open_; }
int32_t FakeSdkSource::MemorySize() { return memorySize_; }

int32_t FakeSdkSource::FindCamera(SdkSourceDescriptor* descriptor) {
    return Answer("FindCamera", std::to_string(descriptor->location.scsi.adapter) + "," +
                                    std::to_string(descriptor->location.scsi.target));
}

int32_t FakeSdkSource::Open(SdkSourceDescriptor* descriptor) {
    std::memcpy(Descriptor(), descriptor, sizeof *descriptor);
    return Answer("Open");
}

int32_t FakeSdkSource::Close() { return Answer("Close"); }

int32_t FakeSdkSource::OpenImage(int32_t number, const char* name, const SdkDriverSettings*, SdkImage*& image,
                                 SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor) {
    const int32_t status = Answer("OpenImage", std::to_string(number) + "," + Text(name));
    if (openImageGivesNothing_) {
        image = nullptr;
        return status;
    }
    auto created = std::make_unique<FakeSdkImage>(source);
    for (const auto& [scripted, answer] : newImageStatuses_) {
        created->Script(scripted, answer);
    }
    imageDescriptor->number = number + 1;
    lastImage_ = created.get();
    image = created.release();
    return status;
}

int32_t FakeSdkSource::CloseImage(SdkImage* image) {
    std::unique_ptr<SdkImage> closing(image);  // destroyed even when recording the call runs out of memory
    if (image == lastImage_) {
        lastImage_ = nullptr;
    }
    return Answer("CloseImage");
}

int32_t FakeSdkSource::GetStatus(SdkCameraStatus*) { return Answer("GetStatus"); }
int32_t FakeSdkSource::GetConfig(SdkScsiConfig*) { return Answer("GetConfig"); }
int32_t FakeSdkSource::SetConfig(const SdkScsiConfig*) { return Answer("SetConfig"); }
int32_t FakeSdkSource::GetPropertyList(uint32_t*, void**) { return Answer("GetPropertyList"); }
int32_t FakeSdkSource::GetProperty(int32_t id, uint32_t size, void*) {
    return Answer("GetProperty", std::to_string(id) + "," + std::to_string(size));
}
int32_t FakeSdkSource::SetProperty(int32_t id, uint32_t size, const void*) {
    return Answer("SetProperty", std::to_string(id) + "," + std::to_string(size));
}
int32_t FakeSdkSource::FindFirstProperty(SdkPropertyRecord*) { return Answer("FindFirstProperty"); }
int32_t FakeSdkSource::FindNextProperty(SdkPropertyRecord*) { return Answer("FindNextProperty"); }
int32_t FakeSdkSource::GetPropertyStructByName(SdkPropertyRecord*) { return Answer("GetPropertyStructByName"); }
int32_t FakeSdkSource::GetFolderList(const char* path, uint32_t*, void**) {
    return Answer("GetFolderList", Text(path));
}
int32_t FakeSdkSource::FindFirstFolder(const char* path, SdkFolderRecord*) {
    return Answer("FindFirstFolder", Text(path));
}
int32_t FakeSdkSource::FindNextFolder(SdkFolderRecord*) { return Answer("FindNextFolder"); }
int32_t FakeSdkSource::ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t value1,
                                    int32_t value2, int32_t value3) {
    return Answer("ModifyFolder", Text(path) + "," + Text(newName) + "," + std::to_string(mode) + "," +
                                      std::to_string(value1) + "," + std::to_string(value2) + "," +
                                      std::to_string(value3));
}
int32_t FakeSdkSource::TestCamera(int32_t reserved) { return Answer("TestCamera", std::to_string(reserved)); }
int32_t FakeSdkSource::ResetCamera() { return Answer("ResetCamera"); }

int32_t FakeSdkSource::PollImages(SdkPollRecord* record) {
    record->words[0] = 3;
    if (sizeAfterPoll_ >= 0) {
        memorySize_ = sizeAfterPoll_;
    }
    return Answer("PollImages");
}

int32_t FakeSdkSource::FormatDisk(const DCProgressRecord* progress) {
    return Answer("FormatDisk", progress != nullptr ? "progress" : "none");
}
int32_t FakeSdkSource::RecoverDisk() { return Answer("RecoverDisk"); }
int32_t FakeSdkSource::CaptureImage() { return Answer("CaptureImage"); }
int32_t FakeSdkSource::DeleteImage(int32_t number, const char* name) {
    return Answer("DeleteImage", std::to_string(number) + "," + Text(name));
}
int32_t FakeSdkSource::CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                         const DCProgressRecord* progress) {
    return Answer("CopyImageToFolder", std::to_string(number) + "," + Text(destination) + "," + Text(name) + "," +
                                           (withSound ? "sound" : "nosound") + "," +
                                           (progress != nullptr ? "progress" : "none"));
}
int32_t FakeSdkSource::BackUpFileToFolder(SdkSourceDescriptor*, int32_t mode, const char* localPath) {
    return Answer("BackUpFileToFolder", std::to_string(mode) + "," + Text(localPath));
}

int32_t FakeSdkSource::GetImageName(int32_t number, std::string& name) {
    const int32_t status = Answer("GetImageName", std::to_string(number));
    name = imageName_;
    return status;
}

int32_t FakeSdkSource::LoadFirmware(SdkSourceDescriptor*, const char* path, const DCProgressRecord* progress) {
    return Answer("LoadFirmware", Text(path) + "," + (progress != nullptr ? "progress" : "none"));
}
int32_t FakeSdkSource::LoadImageFile(SdkSourceDescriptor*, const char* path, const DCProgressRecord* progress) {
    return Answer("LoadImageFile", Text(path) + "," + (progress != nullptr ? "progress" : "none"));
}

int32_t FakeSdkSource::GetDeviceHandle(uint32_t* device) {
    *device = device_;
    return device_ != 0 ? 0 : DC_STATUS_NOT_SUPPORTED;
}

void FakeSdkSource::OnStatus(uint32_t value) {
    statusValues_.push_back(value);
    if (onStatusHook_ != nullptr) {
        onStatusHook_(*this, value);
    }
}

int32_t FakeSdkSource::RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved) {
    return Answer("RenameImage", std::to_string(number) + "," + Text(oldName) + "," + Text(newName) + "," +
                                     (reserved != nullptr ? "reserved" : "null"));
}

int32_t FakeSdkSource::FindImage(SdkSourceDescriptor*, int32_t* number, const char* name, SdkImageEntry* entry) {
    const int32_t status = Answer("FindImage", std::to_string(*number) + "," + Text(name));
    if (foundEntryHoldsImage_) {
        entry->image = reinterpret_cast<SdkImage*>(entry);  // any non-null address
    }
    return status;
}
