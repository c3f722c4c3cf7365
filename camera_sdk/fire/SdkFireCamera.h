#pragma once
// The SDK source of one IEEE-1394 camera. Everything goes through the manager's operations
// with the camera's device handle: identification, the properties the camera keeps in its
// property file, polls and the camera's unsolicited events, its commands (take picture,
// test, reset, delete all, format) and its file system: the root record whose name is the
// storage prefix of every camera path, the top-level folders, folder listings, files opened
// by 16-bit transfer ids, and firmware and imager files backed up to or loaded from the
// computer. The camera-folder sources reach the camera's files only through this class.
//
// Everything the camera sends is bounded before use: listings larger than the 24-bit
// range the commands can address are refused, partial records are not records, names
// are at most 16 bytes, and the texts of commands must fit their 512-byte buffers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_sdk/fire/SdkFireDirectory.h"
#include "camera_sdk/fire/SdkFirePropertyList.h"
#include "camera_sdk/fire/SdkTransferTable.h"
#include "sdk_base/source/SdkSource.h"

class ProTethrix;
class SdkFireManager;

class SdkFireCamera : public SdkSource {
public:
    // Longest command text (path and names with their NULs).
    static constexpr size_t kCommandTextBytes = 512;
    // How long a format may keep the camera busy.
    static constexpr uint32_t kFormatLimitMs = 600000;

    // `manager` is not owned; null makes a source that is not open.
    explicit SdkFireCamera(ProTethrix* manager);
    ~SdkFireCamera() override;

    // The frame's creators: a camera on the frame's manager, and the binding of a folder.
    static std::unique_ptr<SdkSource> Create(SdkFireManager& manager, const SdkSourceDescriptor* descriptor);

    bool IsOpen() override { return manager_ != nullptr; }
    int32_t MemorySize() override;
    int32_t FindCamera(SdkSourceDescriptor* descriptor) override;
    int32_t Open(SdkSourceDescriptor* descriptor) override;
    int32_t Close() override;
    int32_t GetStatus(SdkCameraStatus* status) override;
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
    int32_t CaptureImage() override;
    int32_t DeleteImage(int32_t number, const char* name) override;
    int32_t BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath) override;
    int32_t LoadFirmware(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress) override;
    int32_t LoadImageFile(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress) override;
    int32_t GetDeviceHandle(uint32_t* device) override;
    void OnStatus(uint32_t value) override;

    // --- for the camera-folder sources ------------------------------------------------
    // The root record's name, which starts every camera path.
    const std::string& StoragePrefix() const { return prefix_; }
    // The visible records of a folder below the root ("\CARD0\DCIM\100"): 0, 0x5F0C for an
    // empty folder, or the failing step's status.
    int32_t ReadDirectory(const std::string& folder, std::vector<uint8_t>* records);
    // `path` is a whole camera path (prefix included). The id is 0 when the open failed.
    int32_t OpenCameraFile(const char* path, const SdkFolderRecord* record, uint16_t* id);
    int32_t ReadCameraFile(void* buffer, uint32_t length, uint16_t id, uint32_t offset);
    int32_t WriteCameraFile(const void* buffer, uint32_t length, uint16_t id, uint32_t offset);
    int32_t CloseCameraFile(uint16_t id);
    int32_t DeleteCameraFile(const char* path);
    int32_t GetRootRecord(SdkFolderRecord* record);
    void AddOpenFolder() { ++openFolders_; }
    void ReleaseOpenFolder() {
        if (openFolders_ > 0) --openFolders_;
    }
    int32_t OpenFolderCount() const { return openFolders_; }

private:
    enum TopFolder { kFirmware, kImager, kProperty, kMemory, kCard0, kCard1, kTopFolderCount };
    struct Transfer;

    // The removed and event checks every camera operation makes first.
    int32_t Ready();
    int32_t Identify(SdkSourceDescriptor* caller);
    int32_t Inquire();
    int32_t ExecuteSimple(uint16_t subCommand);
    int32_t ExecuteText(uint16_t subCommand, const std::string& text);

    // Properties.
    int32_t ReadPropertyList();
    const SdkPropertyRecord* PropertyByKey(const char* key);
    // The checks a read or write of property `id` with `size` bytes at `value` makes before it
    // goes to the camera; `record` learns the property's record.
    int32_t CheckPropertyAccess(int32_t id, uint32_t size, const void* value, const SdkPropertyRecord*& record);
    int32_t ReadNumber(const char* key, uint32_t size, uint32_t* value);
    int32_t RefreshStorageWords();
    int32_t ImagesThatStillFit(uint32_t* images);
    int32_t RunFormat(const DCProgressRecord* progress);

    // File system.
    int32_t ReadRootRecord();
    int32_t ScanStorage();
    int32_t ReadListing(const std::string& path, uint32_t size, std::vector<uint8_t>* listing);
    int32_t ListFolder(const char* path, bool copyOnly, std::vector<uint8_t>* copy);
    int32_t RunTransfer(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath, bool upload,
                        const DCProgressRecord* progress);
    int32_t MoveTransferBytes(Transfer& transfer);
    int32_t WaitForCameraBack(Transfer& transfer);

    ProTethrix* manager_;
    uint32_t device_ = 0;
    SdkEventCallback callback_ = nullptr;
    void* callbackUser_ = nullptr;
    bool removed_ = false;

    SdkPollRecord poll_{};
    bool firstPoll_ = true;

    SdkFirePropertyList properties_;
    size_t propertyCursor_ = 0;
    int32_t storageFullId_ = 0;
    int32_t remainingId_ = 0;
    bool remainingIsImageCount_ = false;

    SdkFolderRecord root_{};
    std::string prefix_;
    std::string topPaths_[kTopFolderCount];
    SdkFolderRecord topRecords_[kTopFolderCount]{};
    bool topFound_[kTopFolderCount]{};
    std::vector<uint8_t> storageList_;
    std::vector<uint8_t> folderList_;
    size_t folderCursor_ = 0;
    SdkTransferTable transfers_;
    int32_t openFolders_ = 0;
};
