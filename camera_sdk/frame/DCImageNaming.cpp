// Naming and renaming the images of a source: DCGetImageName and DCRenameImage.

#include <cstring>
#include <string>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

enum class RenameMode { OpenImage, ByNumber, ByName };

struct ModeChoice {
    SdkStatus status;
    RenameMode mode;
};

ModeChoice ChooseRenameMode(const SdkImageDescriptor* image, int32_t number, const char* name) {
    if (image != nullptr) {
        if (number != -1 || name != nullptr) {
            return {sdk_status::kAmbiguousImage, RenameMode::OpenImage};
        }
        return {sdk_status::kOk, RenameMode::OpenImage};
    }
    if (number == -1) {
        return name == nullptr ? ModeChoice{sdk_status::kNoImageSelected, RenameMode::ByName}
                               : ModeChoice{sdk_status::kOk, RenameMode::ByName};
    }
    if (number >= 0 && name == nullptr) {
        return {sdk_status::kOk, RenameMode::ByNumber};
    }
    return {sdk_status::kAmbiguousImage, RenameMode::ByNumber};
}

// The folder source of DCRenameImage: every failure to find it is sdk_status::kNoHandle.
SdkSourceLookup FindRenameFolder(const SdkSourceDescriptor* folder) {
    SdkSourceTable* sources = SdkFrame::Sources();
    if (folder == nullptr || sources == nullptr || folder->handle == 0) {
        return {sdk_status::kNoHandle, nullptr};
    }
    SdkSource* source = sources->Find(static_cast<int32_t>(folder->handle));
    if (source == nullptr) {
        return {sdk_status::kNoHandle, nullptr};
    }
    if (!source->IsOpen() || folder->type != DC_DESCRIPTOR_CAMERA_FOLDER || folder->kind != DC_CAMERA_KIND_FIRE) {
        return {sdk_status::kSourceNotOpen, nullptr};
    }
    return {sdk_status::kOk, source};
}

// The name of an open image, taken from the image object itself, never from the
// caller's descriptor.
const char* NameOfOpenImage(SdkImage& image) {
    SdkImageDescriptor own{};
    image.GetImageInfo(&own);
    return own.name;
}

// After a rename of an open image, the image takes its new name and the caller's
// descriptor shows it.
void RenameOpenImage(SdkImageDescriptor* descriptor, const char* newName) {
    const SdkImageLookup found = SdkFindImageByHandle(descriptor->handle);
    if (found.status != 0 || !found.image->IsValid()) {
        return;
    }
    if (found.image->SetImageName(newName) == 0) {
        sdk_status::Ignore(SdkRefreshDescriptor(*found.image, descriptor),
                           "the image is renamed; its descriptor keeps the geometry it had");
    }
}

}  // namespace

int32_t DCGetImageName(SdkSourceDescriptor* source, int32_t number, char* buffer) {
    return SdkGuarded([&]() -> SdkStatus {
        if (buffer == nullptr) {
            return sdk_status::kNullOutput;
        }
        buffer[0] = '\0';
        const SdkSourceLookup found = SdkFindSource(source, SdkOpenCheck::Required);
        if (found.status != 0) {
            return found.status;
        }
        std::string name;
        const SdkStatus status = found.source->GetImageName(number, name);
        if (status == 0 && !name.empty()) {
            const size_t length = strnlen(name.c_str(), DC_IMAGE_NAME_BUFFER_SIZE - 1);
            std::memcpy(buffer, name.c_str(), length);
            buffer[length] = '\0';
        }
        return status;
    });
}

int32_t DCRenameImage(SdkSourceDescriptor* folder, SdkImageDescriptor* image, int32_t number, const char* name,
                      const char* newName, const void* reserved) {
    return SdkGuarded([&]() -> SdkStatus {
        const SdkSourceLookup found = FindRenameFolder(folder);
        if (found.status != 0) {
            return found.status;
        }
        if (reserved != nullptr) {
            return sdk_status::kBadFlags;
        }
        const ModeChoice choice = ChooseRenameMode(image, number, name);
        if (choice.status != 0) {
            return choice.status;
        }
        const SdkStatus managerStatus = SdkRequireFireManager();
        if (managerStatus != 0) {
            return managerStatus;
        }
        const char* oldName = name;
        if (choice.mode == RenameMode::OpenImage) {
            if (image->handle == 0) {
                return sdk_status::kNoImageHandle;
            }
            const SdkImageLookup open = SdkFindImageByHandle(image->handle);
            if (open.status != 0) {
                return open.status;
            }
            if (open.image->GetSource() != found.source) {
                return sdk_status::kInvalid;  // an image of another source names no file of this folder
            }
            oldName = NameOfOpenImage(*open.image);
        } else {
            SdkImageEntry entry{};
            int32_t entryNumber = number;
            if (found.source->FindImage(folder, &entryNumber, name, &entry) == 0 && entry.image != nullptr) {
                return sdk_status::kImageIsOpen;
            }
        }
        const SdkStatus status = found.source->RenameImage(number, oldName, newName, nullptr);
        if (status == 0 && choice.mode == RenameMode::OpenImage) {
            RenameOpenImage(image, newName);
        }
        return status;
    });
}
