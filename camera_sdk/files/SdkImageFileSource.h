#pragma once
// The private source of one image file opened by its path (descriptor type 3): a file source
// of one entry. It opens no sound files.
#include <cstdint>
#include <string>

#include "camera_sdk/files/SdkFileSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkImageFileSource : public SdkFileSource {
public:
    SdkImageFileSource();

    // Splits `path` into folder and name, lists the one file and writes image number 1 and the
    // name into the image descriptor (a null name after a failure). 0x4406 for an empty path or
    // one without a folder, 206 for one too long, else 0 or the Win32 error of the lookup.
    SdkStatus OpenFile(SdkSourceDescriptor* descriptor, const char* path, SdkImageDescriptor* image);

private:
    std::string name_;  // the image descriptor's name points here
};

}  // namespace TethrixSdk
