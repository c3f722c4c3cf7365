#pragma once
// A folder of image files on the computer (descriptor type 0). Lists files by extension and
// copies images, with their sound files, to folders of the computer.
#include <cstdint>
#include <string>

#include "camera_sdk/files/SdkFileSystemSource.h"

class SdkFileSource : public SdkFileSystemSource {
public:
    // Without a folder (the image-file source sets one when it takes its path).
    SdkFileSource();
    SdkFileSource(const std::string& folder, const SdkSourceDescriptor& descriptor);

    bool IsOpen() override { return !Folder().empty(); }
    int32_t ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) override;
    int32_t CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                              const DCProgressRecord* progress) override;
    int32_t CopyImageFile(int32_t number, const char* destinationPath, const char* name, bool withSound) override;

    // Fills `entry` from the file `name` of `folder`: times, size, attributes; 0 or a Win32 error.
    static int32_t FillEntryFromFile(const std::string& folder, const std::string& name, int32_t kind,
                                     SdkImageEntry* entry);

private:
    struct CopyPlan;

    int32_t PlanCopy(int32_t number, const char* destination, const char* name, bool withSound, CopyPlan* plan);
    int32_t CopyWithProgress(const CopyPlan& plan, const DCProgressRecord& progress, uint64_t* bytesDone,
                             bool* started);
    int32_t CopySounds(const CopyPlan& plan, const DCProgressRecord* progress, uint64_t bytesDone);
};
