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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_sdk/fire/SdkFireDirectory.h"
#include "camera_sdk/fire/SdkFirePropertyList.h"
#include "camera_sdk/fire/SdkTransferTable.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

class ProTethrix;

namespace TethrixSdk {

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
    SdkStatus FindCamera(SdkSourceDescriptor* descriptor) override;
    SdkStatus Open(SdkSourceDescriptor* descriptor) override;
    SdkStatus Close() override;
    SdkStatus GetStatus(SdkCameraStatus* status) override;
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
    SdkStatus CaptureImage() override;
    SdkStatus DeleteImage(int32_t number, const char* name) override;
    SdkStatus BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath) override;
    SdkStatus LoadFirmware(SdkSourceDescriptor* descriptor, const char* path,
                           const DCProgressRecord* progress) override;
    SdkStatus LoadImageFile(SdkSourceDescriptor* descriptor, const char* path,
                            const DCProgressRecord* progress) override;
    SdkStatus GetDeviceHandle(uint32_t* device) override;
    void OnStatus(uint32_t value) override;

    // --- for the camera-folder sources ------------------------------------------------
    // The root record's name, which starts every camera path.
    const std::string& StoragePrefix() const { return prefix_; }
    // The device whose statuses the camera's folders take, 0 before the camera is opened.
    uint32_t DeviceHandle() const { return device_; }
    // The visible records of a folder below the root ("\CARD0\DCIM\100"): 0, 0x5F0C for an
    // empty folder, or the failing step's status.
    SdkStatus ReadDirectory(const std::string& folder, std::vector<uint8_t>* records);
    // `path` is a whole camera path (prefix included). The id is 0 when the open failed.
    SdkStatus OpenCameraFile(const char* path, const SdkFolderRecord* record, uint16_t* id);
    SdkStatus ReadCameraFile(void* buffer, uint32_t length, uint16_t id, uint32_t offset);
    // The first `size` bytes of the file at `path`, handed to `take` in order in chunks of at
    // most `chunk` bytes while the next chunks are on their way (SdkFireFileStream). `take`
    // answers 0 to go on; anything else stops the reading and is returned.
    SdkStatus StreamCameraFile(const std::string& path, uint32_t size, uint32_t chunk,
                               const std::function<SdkStatus(const uint8_t*, uint32_t)>& take);
    SdkStatus WriteCameraFile(const void* buffer, uint32_t length, uint16_t id, uint32_t offset);
    SdkStatus CloseCameraFile(uint16_t id);
    SdkStatus DeleteCameraFile(const char* path);
    SdkStatus GetRootRecord(SdkFolderRecord* record);
    void AddOpenFolder() { ++openFolders_; }
    void ReleaseOpenFolder() {
        if (openFolders_ > 0) --openFolders_;
    }
    int32_t OpenFolderCount() const { return openFolders_; }

private:
    enum TopFolder { kFirmware, kImager, kProperty, kMemory, kCard0, kCard1, kTopFolderCount };
    struct Transfer;

    // The removed and event checks every camera operation makes first.
    SdkStatus Ready();
    SdkStatus Identify(SdkSourceDescriptor* caller);
    SdkStatus Inquire();
    SdkStatus ExecuteSimple(uint16_t subCommand);
    SdkStatus ExecuteText(uint16_t subCommand, const std::string& text);

    // Properties.
    SdkStatus ReadPropertyList();
    const SdkPropertyRecord* PropertyByKey(const char* key);
    // The checks a read or write of property `id` with `size` bytes at `value` makes before it
    // goes to the camera; `record` learns the property's record.
    SdkStatus CheckPropertyAccess(int32_t id, uint32_t size, const void* value, const SdkPropertyRecord*& record);
    SdkStatus ReadNumber(const char* key, uint32_t size, uint32_t* value);
    SdkStatus RefreshStorageWords();
    SdkStatus ImagesThatStillFit(uint32_t* images);
    SdkStatus RunFormat(const DCProgressRecord* progress);

    // File system.
    SdkStatus ReadRootRecord();
    SdkStatus ScanStorage();
    SdkStatus ReadListing(const std::string& path, uint32_t size, std::vector<uint8_t>* listing);
    SdkStatus ListFolder(const char* path, bool copyOnly, std::vector<uint8_t>* copy);
    SdkStatus RunTransfer(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath, bool upload,
                          const DCProgressRecord* progress);
    SdkStatus MoveTransferBytes(Transfer& transfer);
    SdkStatus WaitForCameraBack(Transfer& transfer);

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

}  // namespace TethrixSdk
