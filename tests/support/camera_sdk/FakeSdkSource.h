#pragma once
// A scripted source for the frame's tests: every operation records its call and answers
// the status scripted for it (0 unless scripted).
//
// For the image layer's tests it also holds files in memory: once an entry is added, the
// source serves the entries' bytes, names, kinds, sizes, dates and sound companions, opens
// images through the installed image factory, logs every write, and fails on demand as a
// real source or camera does (failed and short reads, failed and busy writes, a file that
// shrank after it was listed).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk_base/source/SdkSource.h"

namespace TethrixSdk {

class FakeSdkImage;

class FakeSdkSource : public SdkSource {
public:
    // Folder: descriptor type 0 (its folder path set); ImageFile: type 3; ScsiCamera: camera
    // kind 3 with type 1.
    enum class Role { Folder, ImageFile, ScsiCamera };
    static constexpr int32_t kNoImageList = 0x5F03;
    static constexpr int32_t kNoSuchEntry = 0x5F09;
    static constexpr int32_t kBusy = 0x1F0000;

    struct Write {
        int32_t entry;
        uint32_t offset;
        uint32_t length;
    };

    // A source of the given descriptor type and camera kind.
    explicit FakeSdkSource(int32_t type = DC_DESCRIPTOR_FOLDER, uint32_t kind = 0);
    // A source of the role, registered in the open SDK's source table for its lifetime.
    explicit FakeSdkSource(Role role, const std::string& folder = "/fake/folder");
    ~FakeSdkSource() override;

    // In-memory entries; the index of the new entry.
    int32_t AddEntry(const std::string& name, std::vector<uint8_t> bytes, int32_t kind = 0, uint32_t attributes = 0,
                     uint16_t dosDate = 0x5A21, uint16_t dosTime = 0x6000, bool withSound = false);
    // A read that covers `offset` of the entry fails with `status`.
    void FailReadAt(int32_t entry, uint32_t offset, int32_t status);
    // Reads succeed but deliver no byte from `offset` on (the caller's buffer keeps its bytes).
    void ShortReadFrom(int32_t entry, uint32_t offset);
    // Once `bytes` bytes were written to the entry, every further write fails with `status`.
    void FailWriteAfter(int32_t entry, uint32_t bytes, int32_t status);
    // The next `count` writes to the entry answer the busy status.
    void AnswerBusy(int32_t entry, int32_t count);
    // The file shrinks to `bytes`; its listed size stays.
    void TruncateTo(int32_t entry, uint32_t bytes);
    // The entry-information operation fails with `status` (0: answers again).
    void FailInfo(int32_t status) { infoFailure_ = status; }
    // The sound operation gives no object.
    void NoCompanions(bool none = true) { noCompanions_ = none; }

    const std::vector<uint8_t>& Bytes(int32_t entry) const;
    int32_t Kind(int32_t entry) const;
    uint32_t Attributes(int32_t entry) const;
    const std::vector<Write>& Writes() const { return writes_; }
    int WriteCount() const { return static_cast<int>(writes_.size()); }
    // The sizes recorded through SetImageSize, in order.
    const std::vector<uint32_t>& SizeSet() const { return sizesSet_; }
    int32_t Handle() const { return static_cast<int32_t>(Descriptor()->handle); }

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
    int32_t LoadImageFile(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress) override;
    int32_t GetDeviceHandle(uint32_t* device) override;
    void OnStatus(uint32_t value) override;
    int32_t RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved) override;
    int32_t FindImage(SdkSourceDescriptor* descriptor, int32_t* number, const char* name,
                      SdkImageEntry* entry) override;
    int32_t ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                          int32_t origin) override;
    int32_t WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                           int32_t origin) override;
    int32_t GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) override;
    int32_t SetImageSize(int32_t number, uint32_t size) override;
    int32_t SetImageKind(int32_t number, int32_t kind) override;
    std::unique_ptr<SdkCompanionList> OpenCompanions(const char* extension, int32_t number) override;

    // The memory size a poll changes to.
    void SetSizeAfterPoll(int32_t size) { sizeAfterPoll_ = size; }

private:
    struct MemoryEntry {
        std::string name;
        std::vector<uint8_t> bytes;
        int32_t kind = 0;
        uint32_t attributes = 0;
        uint16_t dosDate = 0;
        uint16_t dosTime = 0;
        bool withSound = false;
        uint32_t listedSize = 0;
        int64_t failReadAt = -1;
        int32_t failReadStatus = 0;
        int64_t shortFrom = -1;
        int64_t failWriteAfter = -1;
        int32_t failWriteStatus = 0;
        uint64_t written = 0;
        int32_t busyAnswers = 0;
    };

    int32_t Answer(const std::string& operation, const std::string& arguments = "");
    bool HasEntries() const { return !entries_.empty(); }
    MemoryEntry* EntryAt(int32_t number);
    int32_t OpenEntryImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                           SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor);

    std::vector<MemoryEntry> entries_;
    std::vector<Write> writes_;
    std::vector<uint32_t> sizesSet_;
    int32_t infoFailure_ = 0;
    bool noCompanions_ = false;
    int32_t registeredHandle_ = 0;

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

}  // namespace TethrixSdk
