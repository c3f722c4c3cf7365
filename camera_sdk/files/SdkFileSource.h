#pragma once
// A folder of image files on the computer (descriptor type 0). Lists files by extension and
// copies images, with their sound files, to folders of the computer.
#include <cstdint>
#include <string>

#include "camera_sdk/files/SdkFileSystemSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFileSource : public SdkFileSystemSource {
public:
    // Without a folder (the image-file source sets one when it takes its path).
    SdkFileSource();
    SdkFileSource(const std::string& folder, const SdkSourceDescriptor& descriptor);

    bool IsOpen() override { return !Folder().empty(); }
    SdkStatus ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) override;
    SdkStatus CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                const DCProgressRecord* progress) override;
    SdkStatus CopyImageFile(int32_t number, const char* destinationPath, const char* name, bool withSound) override;
    bool FileHoldsImage(int32_t number, uint32_t size, const std::string& path) override;
    // The new file is written beside the image's file and put in its place whole (SdkScratchFile,
    // replacing): a failure (a full disk) or a kill leaves the old file byte for byte. It takes
    // the old file's mode and the entry's time; a read-only file is refused (5).
    SdkStatus ReplaceImageData(int32_t number, SdkImageRewrite& rewrite) override;

    // Fills `entry` from the file `name` of `folder`: times, size, attributes; 0 or a Win32 error
    // (2 for a folder, 5 for anything else that is not a regular file: neither is an image).
    static SdkStatus FillEntryFromFile(const std::string& folder, const std::string& name, int32_t kind,
                                       SdkImageEntry* entry);

private:
    struct CopyPlan;

    SdkStatus PlanCopy(int32_t number, const char* destination, const char* name, bool withSound, CopyPlan* plan);
    SdkStatus CopyWithProgress(const CopyPlan& plan, const DCProgressRecord& progress, uint64_t* bytesDone,
                               bool* started);
    SdkStatus CopySounds(const CopyPlan& plan, const DCProgressRecord* progress, uint64_t bytesDone);
};

}  // namespace TethrixSdk
