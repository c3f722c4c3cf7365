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

class SdkCompanionList;
struct SdkDriverSettings;
class SdkGlobalArray;
class SdkImage;
struct SdkImageEntry;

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
    virtual int32_t FindCamera(SdkSourceDescriptor* descriptor);
    virtual int32_t Open(SdkSourceDescriptor* descriptor);
    virtual int32_t Close();
    // On success the source owns the new image (CloseImage destroys it); on failure a
    // non-null image belongs to the caller.
    virtual int32_t OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                              SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor);
    virtual int32_t CloseImage(SdkImage* image);
    virtual int32_t GetStatus(SdkCameraStatus* status);
    virtual int32_t GetConfig(SdkScsiConfig* config);
    virtual int32_t SetConfig(const SdkScsiConfig* config);
    virtual int32_t GetPropertyList(uint32_t* byteCount, void** firstRecord);
    virtual int32_t GetProperty(int32_t id, uint32_t size, void* value);
    virtual int32_t SetProperty(int32_t id, uint32_t size, const void* value);
    virtual int32_t FindFirstProperty(SdkPropertyRecord* record);
    virtual int32_t FindNextProperty(SdkPropertyRecord* record);
    virtual int32_t GetPropertyStructByName(SdkPropertyRecord* record);
    virtual int32_t GetFolderList(const char* path, uint32_t* byteCount, void** list);
    virtual int32_t FindFirstFolder(const char* path, SdkFolderRecord* record);
    virtual int32_t FindNextFolder(SdkFolderRecord* record);
    // mode 0 create, 1 rename, 2 delete
    virtual int32_t ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t value1, int32_t value2,
                                 int32_t value3);
    virtual int32_t TestCamera(int32_t reserved);
    virtual int32_t ResetCamera();
    virtual int32_t PollImages(SdkPollRecord* record);
    virtual void InvalidateImageList();
    virtual int32_t FormatDisk(const DCProgressRecord* progress);
    virtual int32_t RecoverDisk();
    virtual int32_t CaptureImage();
    virtual int32_t DeleteImage(int32_t number, const char* name);
    virtual int32_t CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                      const DCProgressRecord* progress);
    virtual int32_t CopyImageFile(int32_t number, const char* destinationPath, const char* name, bool withSound);
    virtual int32_t BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath);
    virtual int32_t ListImages(const char* extension, int32_t kind, SdkGlobalArray* list);
    virtual int32_t GetImageInfoByName(const char* name, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime);
    virtual int32_t GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime);
    virtual std::unique_ptr<SdkCompanionList> OpenCompanionsByName(const char* extension, const char* imageName);
    virtual std::unique_ptr<SdkCompanionList> OpenCompanions(const char* extension, int32_t number);
    virtual int32_t ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                                   int32_t origin);
    virtual int32_t ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                                  int32_t origin);
    virtual int32_t WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset, int32_t origin);
    virtual int32_t WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                                    int32_t origin);
    // An empty text means the entry has no name.
    virtual int32_t GetImageName(int32_t number, std::string& name);
    virtual int32_t LoadFirmware(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress);
    virtual int32_t LoadImageFile(SdkSourceDescriptor* descriptor, const char* path, const DCProgressRecord* progress);
    // The default writes 0, so callers may compare the output without testing the status.
    virtual int32_t GetDeviceHandle(uint32_t* device);
    virtual void OnStatus(uint32_t value);
    virtual int32_t SetImageSize(int32_t number, uint32_t size);
    virtual int32_t SetImageKind(int32_t number, int32_t kind);
    virtual int32_t RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved);
    virtual int32_t FindImage(SdkSourceDescriptor* descriptor, int32_t* number, const char* name, SdkImageEntry* entry);

private:
    SdkSourceDescriptor descriptor_;
};
