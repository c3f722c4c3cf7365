#pragma once
// The abstract source behind every source handle of the C interface: a folder on the
// computer, one image file, a SCSI camera, an IEEE-1394 camera or a folder on one.
// The exported functions find a source through the handle in the caller's descriptor
// and call one of these operations; an operation that a class does not offer answers
// sdk_status::kNotSupported and does nothing.

#include <cstdint>
#include <memory>
#include <string>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCompanionList;
struct SdkDriverSettings;
class SdkGlobalArray;
class SdkImage;
struct SdkImageEntry;

// A new version of an image's file, for SdkSource::ReplaceImageData: `size` bytes at `bytes`, of
// which only those in [firstChanged, endChanged) differ from the file's own `oldSize`.
struct SdkImageRewrite {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t oldSize = 0;
    uint32_t firstChanged = 0;
    uint32_t endChanged = 0;
    // Set by the source: the file holds the new bytes, also after a failure (its folder could
    // not be flushed once the new file had taken the old one's place: a crash may undo that).
    bool landed = false;
};

class SdkSource {
public:
    SdkSource();
    virtual ~SdkSource();

    SdkSource(const SdkSource&) = delete;
    SdkSource& operator=(const SdkSource&) = delete;

    // The source's own copy of the caller's descriptor.
    SdkSourceDescriptor* Descriptor() { return &descriptor_; }
    const SdkSourceDescriptor* Descriptor() const { return &descriptor_; }

    virtual bool IsOpen();
    // Bytes counted against the SDK's memory counter; every concrete source reports its own.
    virtual int32_t MemorySize() = 0;
    virtual SdkStatus FindCamera(SdkSourceDescriptor* descriptor);
    virtual SdkStatus Open(SdkSourceDescriptor* descriptor);
    virtual SdkStatus Close();
    // On success the source owns the new image (CloseImage destroys it); on failure a
    // non-null image belongs to the caller.
    virtual SdkStatus OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                                SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor);
    virtual SdkStatus CloseImage(SdkImage* image);
    virtual SdkStatus GetStatus(SdkCameraStatus* status);
    virtual SdkStatus GetConfig(SdkScsiConfig* config);
    virtual SdkStatus SetConfig(const SdkScsiConfig* config);
    virtual SdkStatus GetPropertyList(uint32_t* byteCount, void** firstRecord);
    virtual SdkStatus GetProperty(int32_t id, uint32_t size, void* value);
    virtual SdkStatus SetProperty(int32_t id, uint32_t size, const void* value);
    virtual SdkStatus FindFirstProperty(SdkPropertyRecord* record);
    virtual SdkStatus FindNextProperty(SdkPropertyRecord* record);
    virtual SdkStatus GetPropertyStructByName(SdkPropertyRecord* record);
    virtual SdkStatus GetFolderList(const char* path, uint32_t* byteCount, void** list);
    virtual SdkStatus FindFirstFolder(const char* path, SdkFolderRecord* record);
    virtual SdkStatus FindNextFolder(SdkFolderRecord* record);
    // mode 0 create, 1 rename, 2 delete
    virtual SdkStatus ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t value1, int32_t value2,
                                   int32_t value3);
    virtual SdkStatus TestCamera(int32_t reserved);
    virtual SdkStatus ResetCamera();
    virtual SdkStatus PollImages(SdkPollRecord* record);
    virtual void InvalidateImageList();
    virtual SdkStatus FormatDisk(const DCProgressRecord* progress);
    virtual SdkStatus RecoverDisk();
    virtual SdkStatus CaptureImage();
    virtual SdkStatus DeleteImage(int32_t number, const char* name);
    virtual SdkStatus CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                        const DCProgressRecord* progress);
    virtual SdkStatus CopyImageFile(int32_t number, const char* destinationPath, const char* name, bool withSound);
    virtual SdkStatus BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath);
    virtual SdkStatus ListImages(const char* extension, int32_t kind, SdkGlobalArray* list);
    virtual SdkStatus GetImageInfoByName(const char* name, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime);
    virtual SdkStatus GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime);
    virtual std::unique_ptr<SdkCompanionList> OpenCompanionsByName(const char* extension, const char* imageName);
    virtual std::unique_ptr<SdkCompanionList> OpenCompanions(const char* extension, int32_t number);
    virtual SdkStatus ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                                     int32_t origin);
    virtual SdkStatus ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                                    int32_t origin);
    virtual SdkStatus WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                                     int32_t origin);
    virtual SdkStatus WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                                      int32_t origin);
    // Gives image `number`'s file the rewrite's bytes. This default writes those that changed in
    // place and sets the image's new size, as a camera's file takes them; a source of files of
    // this computer writes the new file beside the old one and puts it in its place whole, so
    // that a failure or a kill leaves the old file or the new one, never a part.
    virtual SdkStatus ReplaceImageData(int32_t number, SdkImageRewrite& rewrite);
    // An empty text means the entry has no name.
    virtual SdkStatus GetImageName(int32_t number, std::string& name);
    virtual SdkStatus LoadFirmware(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress);
    virtual SdkStatus LoadImageFile(SdkSourceDescriptor* descriptor, const char* path,
                                    const DCProgressRecord* progress);
    // The default writes 0, so callers may compare the output without testing the status.
    virtual SdkStatus GetDeviceHandle(uint32_t* device);
    virtual void OnStatus(uint32_t value);
    virtual SdkStatus SetImageSize(int32_t number, uint32_t size);
    virtual SdkStatus SetImageKind(int32_t number, int32_t kind);
    virtual SdkStatus RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved);
    virtual SdkStatus FindImage(SdkSourceDescriptor* descriptor, int32_t* number, const char* name,
                                SdkImageEntry* entry);

private:
    SdkSourceDescriptor descriptor_;
};

}  // namespace TethrixSdk
