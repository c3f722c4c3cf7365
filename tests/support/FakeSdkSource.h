#pragma once
// A scripted source for the frame's tests: every operation records its call and answers
// the status scripted for it (0 unless scripted).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "camera_sdk/frame/SdkSource.h"

class FakeSdkImage;

class FakeSdkSource : public SdkSource {
public:
    // A source of the given descriptor type and camera kind.
    explicit FakeSdkSource(int32_t type = DC_DESCRIPTOR_FOLDER, uint32_t kind = 0);
    ~FakeSdkSource() override;

    // Scripting.
    void SetOpen(bool open) { open_ = open; }
    void SetMemorySize(int32_t size) { memorySize_ = size; }
    void SetDevice(uint32_t device) { device_ = device; }
    void Script(const std::string& operation, int32_t status) { statuses_[operation] = status; }
    void SetImageName(std::string name) { imageName_ = std::move(name); }
    // OpenImage hands out no image at all.
    void SetOpenImageGivesNothing(bool nothing) { openImageGivesNothing_ = nothing; }
    // Every image that OpenImage makes from now on answers the status scripted here.
    void ScriptNewImages(const std::string& operation, int32_t status) { newImageStatuses_[operation] = status; }
    // FindImage reports an entry whose image is open.
    void SetFoundEntryHoldsImage(bool holds) { foundEntryHoldsImage_ = holds; }
    // A hook run by OnStatus after recording the value.
    void SetOnStatusHook(void (*hook)(FakeSdkSource&, uint32_t)) { onStatusHook_ = hook; }
    // Counts destructions of every FakeSdkSource.
    static int& Destroyed();

    // Inspection.
    const std::vector<std::string>& Calls() const { return calls_; }
    int CallCount(const std::string& operation) const;
    const std::vector<uint32_t>& StatusValues() const { return statusValues_; }
    const std::vector<std::string>& ArgumentLog() const { return arguments_; }
    FakeSdkImage* LastImage() const { return lastImage_; }

    bool IsOpen() override;
    int32_t MemorySize() override;
    int32_t FindCamera(SdkSourceDescriptor* descriptor) override;
    int32_t Open(SdkSourceDescriptor* descriptor) override;
    int32_t Close() override;
    int32_t OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                      SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor) override;
    int32_t CloseImage(SdkImage* image) override;
    int32_t GetStatus(SdkCameraStatus* status) override;
    int32_t GetConfig(SdkScsiConfig* config) override;
    int32_t SetConfig(const SdkScsiConfig* config) override;
    int32_t GetPropertyList(uint32_t* byteCount, void** firstRecord) override;
    int32_t GetProperty(int32_t id, uint32_t size, void* value) override;
    int32_t SetProperty(int32_t id, uint32_t size, const void* value) override;
    int32_t FindFirstProperty(SdkPropertyRecord* record) override;
    int32_t FindNextProperty(SdkPropertyRecord* record) override;
    int32_t GetPropertyStructByName(SdkPropertyRecord* record) override;
    int32_t GetFolderList(const char* path, uint32_t* byteCount, void** list) override;
    int32_t FindFirstFolder(const char* path, SdkFolderRecord* record) override;
    int32_t FindNextFolder(SdkFolderRecord* record) override;
    int32_t ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t value1, int32_t value2,
                         int32_t value3) override;
    int32_t TestCamera(int32_t reserved) override;
    int32_t ResetCamera() override;
    int32_t PollImages(SdkPollRecord* record) override;
    int32_t FormatDisk(const DCProgressRecord* progress) override;
    int32_t RecoverDisk() override;
    int32_t CaptureImage() override;
    int32_t DeleteImage(int32_t number, const char* name) override;
    int32_t CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                              const DCProgressRecord* progress) override;
    int32_t BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath) override;
    int32_t GetImageName(int32_t number, std::string& name) override;
    int32_t LoadFirmware(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress) override;
    int32_t LoadImageFile(SdkSourceDescriptor* descriptor, const char* path,
                          const DCProgressRecord* progress) override;
    int32_t GetDeviceHandle(uint32_t* device) override;
    void OnStatus(uint32_t value) override;
    int32_t RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved) override;
    int32_t FindImage(SdkSourceDescriptor* descriptor, int32_t* number, const char* name,
                      SdkImageEntry* entry) override;

    // The memory size a poll changes to.
    void SetSizeAfterPoll(int32_t size) { sizeAfterPoll_ = size; }

private:
    int32_t Answer(const std::string& operation, const std::string& arguments = "");

    bool open_ = true;
    int32_t memorySize_ = 100;
    int32_t sizeAfterPoll_ = -1;
    uint32_t device_ = 0;
    bool openImageGivesNothing_ = false;
    bool foundEntryHoldsImage_ = false;
    void (*onStatusHook_)(FakeSdkSource&, uint32_t) = nullptr;
    std::string imageName_;
    std::map<std::string, int32_t> statuses_;
    std::map<std::string, int32_t> newImageStatuses_;
    std::vector<std::string> calls_;
    std::vector<std::string> arguments_;
    std::vector<uint32_t> statusValues_;
    FakeSdkImage* lastImage_ = nullptr;
};
