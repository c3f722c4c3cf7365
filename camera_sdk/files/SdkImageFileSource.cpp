#include "camera_sdk/files/SdkImageFileSource.h"

#include <cstring>

#include "platform/LastError.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkImageFileSource::SdkImageFileSource() { Descriptor()->type = DC_DESCRIPTOR_IMAGE_FILE; }

SdkStatus SdkImageFileSource::OpenFile(SdkSourceDescriptor* descriptor, const char* path, SdkImageDescriptor* image) {
    name_.clear();
    if (image != nullptr) image->name = nullptr;
    if (path == nullptr || *path == '\0') return sdk_status::kBadImagePath;
    if (strnlen(path, SdkFile::kMaxPathLength + 1) > SdkFile::kMaxPathLength) {
        return SdkStatus{Platform::kErrorFilenameExcedRange};
    }
    const std::string full = path;
    const size_t slash = full.rfind(SdkFile::kSeparator);
    if (slash == std::string::npos) return sdk_status::kBadImagePath;
    const std::string folder = full.substr(0, slash + 1);
    const std::string name = full.substr(slash + 1);
    if (descriptor != nullptr) {
        std::memset(descriptor->location.path, 0, sizeof descriptor->location.path);
        std::memcpy(descriptor->location.path, folder.data(), folder.size());
        if (descriptor != Descriptor()) *Descriptor() = *descriptor;
    }
    Descriptor()->type = DC_DESCRIPTOR_IMAGE_FILE;
    SetFolder(folder);
    SdkImageEntry entry{};
    const SdkStatus filled = name.empty() ? SdkStatus{Platform::kErrorFileNotFound}
                                          : FillEntryFromFile(folder, name, SdkImageEntry::kKindTif, &entry);
    entry.found = 1;
    SetList(NewEntryList());
    if (List() == nullptr) return sdk_status::kNoImageList;
    if (filled != 0) return filled;
    if (!List()->InsertItemsAt(1, 1, &entry, sizeof entry)) return sdk_status::kNoImageList;
    name_ = name;
    if (image != nullptr) {
        image->number = 1;
        image->name = name_.c_str();
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
