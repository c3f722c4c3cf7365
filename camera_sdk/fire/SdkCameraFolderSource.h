#pragma once
// A folder on the storage of an IEEE-1394 camera ("\CARD0\DCIM\100TLX"), used like a folder
// on the computer. Its list, sorting, image opening, copies and deletions are the base's;
// it reaches the camera's files only through its camera source: the folder's directory,
// file transfers by 16-bit id (opened and closed for every read or write, so no file stays
// open between calls), deletions with their companion in "resource.frk", renames, and a
// poll that lists the folder again only after the camera reported a change.
#include <cstdint>
#include <memory>
#include <string>

#include "camera_sdk/files/SdkFileSystemSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFireCamera;

class SdkCameraFolderSource : public SdkFileSystemSource {
public:
    static constexpr size_t kMaxFolderName = 255;
    static constexpr size_t kMaxNewName = 12;

    explicit SdkCameraFolderSource(std::string name);
    ~SdkCameraFolderSource() override;

    // The frame's creators: a folder on the descriptor's folder text, and its binding.
    static std::unique_ptr<SdkSource> Create(const SdkSourceDescriptor& folder);
    static void Bind(SdkSource& folder, SdkSource& camera);

    void BindCamera(SdkFireCamera* camera) { camera_ = camera; }
    const std::string& FolderName() const { return folderName_; }

    SdkStatus Open(SdkSourceDescriptor* descriptor) override;
    SdkStatus Close() override;
    SdkStatus ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) override;
    SdkStatus PollImages(SdkPollRecord* record) override;
    void InvalidateImageList() override { refresh_ = true; }
    SdkStatus ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                             int32_t origin) override;
    SdkStatus ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                            int32_t origin) override;
    // Reads ahead on the camera (SdkFireCamera::StreamCameraFile).
    SdkStatus StreamImageData(int32_t number, uint32_t size, uint32_t chunk, const ChunkTaker& take) override;
    SdkStatus WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                              int32_t origin) override;
    SdkStatus WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                             int32_t origin) override;
    SdkStatus DeleteNamedFile(const std::string& folder, const std::string& name) override;
    bool IsMissingFile(SdkStatus status) const override;
    SdkStatus MissingFileStatus() const override;
    // Any failure: the camera's answer may have been lost after it deleted the file.
    bool DeleteMayHaveRun(SdkStatus) const override { return true; }
    // The companion of the file in "resource.frk".
    void DeleteLeftovers(const std::string& name) override;
    SdkStatus GetDeviceHandle(uint32_t* device) override;
    void OnStatus(uint32_t) override { refresh_ = true; }
    SdkStatus RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved) override;

    // The DOS date and time of a camera time (seconds since 1970, UTC); times outside the
    // DOS range give 1 January 1990 00:00:00.
    static void DosTimeOfCameraTime(uint32_t seconds, uint16_t* date, uint16_t* time);

private:
    std::string CameraPathOf(const std::string& name) const;
    void DeleteCompanion(const std::string& folder, const std::string& name);
    SdkStatus ReadCameraBytes(const std::string& name, uint32_t count, void* buffer, uint32_t offset, uint32_t size);
    SdkStatus WriteCameraBytes(const std::string& name, uint32_t count, const void* buffer, uint32_t offset);

    SdkFireCamera* camera_ = nullptr;
    std::string name_;
    std::string folderName_;
    uint32_t device_ = 0;
    bool refresh_ = true;
    bool firstPoll_ = true;
    bool counted_ = false;
};

}  // namespace TethrixSdk
