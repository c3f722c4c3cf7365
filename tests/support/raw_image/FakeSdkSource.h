#pragma once
// A scripted source for the frame's tests: every operation records its call and answers
// the status scripted for it (success unless scripted).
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
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/sdk_base/ScriptedStatus.h"

namespace TethrixSdk {

class FakeSdkImage;

class FakeSdkSource : public SdkSource {
public:
    // Folder: descriptor type 0 (its folder path set); ImageFile: type 3; ScsiCamera: camera
    // kind 3 with type 1.
    enum class Role { Folder, ImageFile, ScsiCamera };
    static constexpr SdkStatus kNoImageList = sdk_status::kNoImageList;
    static constexpr SdkStatus kNoSuchEntry = sdk_status::kNoSuchEntry;
    // A source's own answer, of no numbering of the SDK's.
    static constexpr SdkStatus kBusy = SdkStatus{0x1F0000};

    struct Write {
        int32_t entry;
        uint32_t offset;
        uint32_t length;
    };

    // A source of the given descriptor type and camera kind.
    explicit FakeSdkSource(int32_t type = DC_DESCRIPTOR_FOLDER, uint32_t kind = 0);
    // A source of the role, found through TestHandleLookup for its lifetime.
    explicit FakeSdkSource(Role role, const std::string& folder = "/fake/folder");
    ~FakeSdkSource() override;

    // In-memory entries; the index of the new entry.
    int32_t AddEntry(const std::string& name, std::vector<uint8_t> bytes, int32_t kind = 0, uint32_t attributes = 0,
                     uint16_t dosDate = 0x5A21, uint16_t dosTime = 0x6000, bool withSound = false);
    // The failures and answers below take a status or a raw code (see ScriptedStatus).
    // A read that covers `offset` of the entry fails with `status`.
    template <class Answer>
    void FailReadAt(int32_t entry, uint32_t offset, Answer status) {
        FailReadAtWith(entry, offset, ScriptedStatus(status));
    }
    // Reads succeed but deliver no byte from `offset` on (the caller's buffer keeps its bytes).
    void ShortReadFrom(int32_t entry, uint32_t offset);
    // Once `bytes` bytes were written to the entry, every further write fails with `status`.
    template <class Answer>
    void FailWriteAfter(int32_t entry, uint32_t bytes, Answer status) {
        FailWriteAfterWith(entry, bytes, ScriptedStatus(status));
    }
    // The next `count` writes to the entry answer the busy status.
    void AnswerBusy(int32_t entry, int32_t count);
    // The file shrinks to `bytes`; its listed size stays.
    void TruncateTo(int32_t entry, uint32_t bytes);
    // The entry-information operation fails with `status` (success: answers again).
    template <class Answer>
    void FailInfo(Answer status) {
        infoFailure_ = ScriptedStatus(status);
    }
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
    template <class Answer>
    void Script(const std::string& operation, Answer status) {
        statuses_[operation] = ScriptedStatus(status);
    }
    void SetImageName(std::string name) { imageName_ = std::move(name); }
    // OpenImage hands out no image at all.
    void SetOpenImageGivesNothing(bool nothing) { openImageGivesNothing_ = nothing; }
    // Every image that OpenImage makes from now on answers the status scripted here.
    template <class Answer>
    void ScriptNewImages(const std::string& operation, Answer status) {
        newImageStatuses_[operation] = ScriptedStatus(status);
    }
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
    SdkStatus FindCamera(SdkSourceDescriptor* descriptor) override;
    SdkStatus Open(SdkSourceDescriptor* descriptor) override;
    SdkStatus Close() override;
    SdkStatus OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                        SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor) override;
    SdkStatus CloseImage(SdkImage* image) override;
    SdkStatus GetStatus(SdkCameraStatus* status) override;
    SdkStatus GetConfig(SdkScsiConfig* config) override;
    SdkStatus SetConfig(const SdkScsiConfig* config) override;
    SdkStatus GetPropertyList(uint32_t* byteCount, void** firstRecord) override;
    SdkStatus GetProperty(int32_t id, uint32_t size, void* value) override;
    SdkStatus SetProperty(int32_t id, uint32_t size, const void* value) override;
    SdkStatus FindFirstProperty(SdkPropertyRecord* record) override;
    SdkStatus FindNextProperty(SdkPropertyRecord* record) override;
    SdkStatus GetPropertyStructByName(SdkPropertyRecord* record) override;
    SdkStatus GetFolderList(const char* path, uint32_t* byteCount, void** list) override;
    SdkStatus FindFirstFolder(const char* path, SdkFolderRecord* record) override;
    SdkStatus FindNextFolder(SdkFolderRecord* record) override;
    SdkStatus ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t value1, int32_t value2,
                           int32_t value3) override;
    SdkStatus TestCamera(int32_t reserved) override;
    SdkStatus ResetCamera() override;
    SdkStatus PollImages(SdkPollRecord* record) override;
    SdkStatus FormatDisk(const DCProgressRecord* progress) override;
    SdkStatus RecoverDisk() override;
    SdkStatus CaptureImage() override;
    SdkStatus DeleteImage(int32_t number, const char* name) override;
    SdkStatus CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                const DCProgressRecord* progress) override;
    SdkStatus BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath) override;
    SdkStatus GetImageName(int32_t number, std::string& name) override;
    SdkStatus LoadFirmware(SdkSourceDescriptor* descriptor, const char* path,
                           const DCProgressRecord* progress) override;
    SdkStatus LoadImageFile(SdkSourceDescriptor* descriptor, const char* path,
                            const DCProgressRecord* progress) override;
    SdkStatus GetDeviceHandle(uint32_t* device) override;
    void OnStatus(uint32_t value) override;
    SdkStatus RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved) override;
    SdkStatus FindImage(SdkSourceDescriptor* descriptor, int32_t* number, const char* name,
                        SdkImageEntry* entry) override;
    SdkStatus ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                            int32_t origin) override;
    SdkStatus WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                             int32_t origin) override;
    SdkStatus GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) override;
    SdkStatus SetImageSize(int32_t number, uint32_t size) override;
    SdkStatus SetImageKind(int32_t number, int32_t kind) override;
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
        SdkStatus failReadStatus = sdk_status::kOk;
        int64_t shortFrom = -1;
        int64_t failWriteAfter = -1;
        SdkStatus failWriteStatus = sdk_status::kOk;
        uint64_t written = 0;
        int32_t busyAnswers = 0;
    };

    SdkStatus Answer(const std::string& operation, const std::string& arguments = "");
    void FailReadAtWith(int32_t entry, uint32_t offset, SdkStatus status);
    void FailWriteAfterWith(int32_t entry, uint32_t bytes, SdkStatus status);
    bool HasEntries() const { return !entries_.empty(); }
    MemoryEntry* EntryAt(int32_t number);
    SdkStatus OpenEntryImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                             SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor);

    std::vector<MemoryEntry> entries_;
    std::vector<Write> writes_;
    std::vector<uint32_t> sizesSet_;
    SdkStatus infoFailure_ = sdk_status::kOk;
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
    std::map<std::string, SdkStatus> statuses_;
    std::map<std::string, SdkStatus> newImageStatuses_;
    std::vector<std::string> calls_;
    std::vector<std::string> arguments_;
    std::vector<uint32_t> statusValues_;
    FakeSdkImage* lastImage_ = nullptr;
};

}  // namespace TethrixSdk
