// Opening and closing images: DCOpenImage, DCOpenImageFile, DCCloseImage.

#include <cstring>
#include <memory>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkDriverState.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkPathArgument.h"
#include "camera_sdk/frame/SdkSourceFactory.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

SdkStatus CheckImageSelection(int32_t number, const char* name) {
    if (number == -1) {
        return name == nullptr ? sdk_status::kNoImageSelected : sdk_status::kOk;
    }
    return number < -1 || name != nullptr ? sdk_status::kAmbiguousImage : sdk_status::kOk;
}

// Opens an image of a source and registers it. On failure nothing stays registered and
// the image is destroyed.
SdkStatus OpenAndRegisterImage(SdkSource& source, int32_t number, const char* name,
                               SdkSourceDescriptor* sourceDescriptor, SdkImageDescriptor* imageDescriptor) {
    SdkImage* opened = nullptr;
    const int32_t sourceBefore = source.MemorySize();
    const SdkStatus status = source.OpenImage(number, name, SdkFrame::DriverState()->GetSettings(), opened,
                                              sourceDescriptor, imageDescriptor);
    // An image opened again leaves its earlier object waiting in the source, which then grows.
    SdkFrame::AddMemory(int64_t{source.MemorySize()} - sourceBefore);
    // A failed open leaves the image with us; a successful one leaves it with its source.
    std::unique_ptr<SdkImage> failed(status != 0 ? opened : nullptr);
    SdkImageTable* images = SdkFrame::Images();
    if (images == nullptr) {
        // A callback of the open (a camera's event) closed the SDK: the image goes at once.
        if (status == 0 && opened != nullptr) {
            const int32_t grown = source.MemorySize();
            sdk_status::Ignore(source.CloseImage(opened), "the SDK closed while the image opened");
            SdkFrame::AddMemory(int64_t{source.MemorySize()} - grown);
        }
        return status != 0 ? status : sdk_status::kInvalid;
    }
    int32_t handle = 0;
    int32_t counted = 0;
    try {
        handle = images->Add(opened);
        imageDescriptor->handle = handle;
        if (opened != nullptr) {
            opened->SetHandle(handle);
        }
        if (status != 0) {
            images->Remove(handle);
            return status;
        }
        if (opened == nullptr) {
            return sdk_status::kInvalid;  // the source claimed success without an image
        }
        const int32_t size = opened->GetMemorySize();
        SdkFrame::AddMemory(size);
        counted = size;
        return opened->UpdateDescriptorGeometry(&imageDescriptor->geometry);
    } catch (...) {
        // Memory ran out half-way: the source takes back the image it holds.
        if (status == 0 && opened != nullptr) {
            images->Remove(handle);
            if (counted != 0) {
                SdkFrame::SubtractMemory(counted, true);
            }
            sdk_status::Ignore(source.CloseImage(opened), "clean-up after a failure that is already thrown");
        }
        throw;
    }
}

// Closes an image registered under the handle through its source, when it is one of that
// source's images.
void CloseRegisteredImage(SdkSource& source, int32_t handle) {
    SdkImageTable* images = SdkFrame::Images();
    SdkImage* image = images != nullptr ? images->Find(handle) : nullptr;
    if (image == nullptr || image->GetSource() != &source) {
        return;
    }
    images->Remove(handle);
    const int32_t size = image->GetMemorySize();
    sdk_status::Ignore(source.CloseImage(image), "the source destroys the image whatever its close answers");
    SdkFrame::SubtractMemory(size, true);
}

// Removes a registered source from the table, which destroys it.
void DestroySource(int32_t handle) {
    if (SdkSourceTable* sources = SdkFrame::Sources()) {
        sources->Remove(handle);
    }
}

// Opens the file through its registered private source, then its image. countedSize
// receives what the memory counter took for the source.
SdkStatus OpenThroughFileSource(SdkSource& fileSource, const char* path, SdkImageDescriptor* image,
                                int32_t& countedSize) {
    SdkSourceDescriptor* own = fileSource.Descriptor();
    const SdkStatus openStatus = SdkSourceFactory::Current().openImageFile(fileSource, own, path, image);
    if (openStatus != 0) {
        return openStatus == sdk_status::kBadImagePath ? sdk_status::kBadImagePath : sdk_status::kSourceNotOpen;
    }
    countedSize = fileSource.MemorySize();
    SdkFrame::AddMemory(countedSize);
    return OpenAndRegisterImage(fileSource, image->number - 1, nullptr, own, image);
}

// After a failed DCOpenImageFile: the private source goes, with an image it may have
// registered (one whose geometry failed) and the name it wrote into the descriptor, and
// the counter gives back its size.
void DiscardFileSource(SdkSource& fileSource, int32_t sourceHandle, SdkImageDescriptor* image, int32_t countedSize) {
    CloseRegisteredImage(fileSource, image->handle);
    image->name = nullptr;
    DestroySource(sourceHandle);
    if (countedSize != 0) {
        SdkFrame::SubtractMemory(countedSize, true);
    }
}

}  // namespace

int32_t DCOpenImage(SdkSourceDescriptor* source, int32_t number, const char* name, SdkImageDescriptor* image) {
    return SdkGuarded([&]() -> SdkStatus {
        if (SdkFrame::DriverState() == nullptr || source == nullptr) {
            return sdk_status::kInvalid;
        }
        if (source->handle == 0) {
            return sdk_status::kNoHandle;
        }
        const SdkSourceLookup found = SdkFindSource(source, SdkOpenCheck::None);
        if (found.status != 0 || SdkFrame::Images() == nullptr) {
            return sdk_status::kInvalid;
        }
        const SdkStatus selection = CheckImageSelection(number, name);
        if (selection != 0) {
            return selection;
        }
        if (image == nullptr) {
            return sdk_status::kNullOpenDescriptor;
        }
        if (!found.source->IsOpen()) {
            return sdk_status::kSourceNotOpen;
        }
        return OpenAndRegisterImage(*found.source, number, name, source, image);
    });
}

int32_t DCOpenImageFile(const char* path, SdkImageDescriptor* image) {
    return SdkGuarded([&]() -> SdkStatus {
        SdkSourceTable* sources = SdkFrame::Sources();
        if (SdkFrame::DriverState() == nullptr || sources == nullptr || SdkFrame::Images() == nullptr) {
            return sdk_status::kInvalid;
        }
        if (image == nullptr) {
            return sdk_status::kNullOpenDescriptor;
        }
        if (path == nullptr) {
            return sdk_status::kBadImagePath;  // no path is an empty one
        }
        const SdkPathArgument local(path);
        if (!local.IsValid()) {
            return sdk_status::kInvalid;
        }
        const SdkSourceFactory::Creators& creators = SdkSourceFactory::Current();
        std::unique_ptr<SdkSource> created = creators.imageFileSource != nullptr && creators.openImageFile != nullptr
                                                 ? creators.imageFileSource()
                                                 : nullptr;
        if (!created) {
            return sdk_status::kSourceNotOpen;
        }
        SdkSource* fileSource = created.get();
        const int32_t sourceHandle = sources->Add(std::move(created));
        fileSource->Descriptor()->handle = static_cast<uint32_t>(sourceHandle);
        int32_t countedSize = 0;
        try {
            const SdkStatus status = OpenThroughFileSource(*fileSource, local.Get(), image, countedSize);
            if (status != 0) {
                DiscardFileSource(*fileSource, sourceHandle, image, countedSize);
            }
            return status;
        } catch (...) {
            DiscardFileSource(*fileSource, sourceHandle, image, countedSize);
            throw;
        }
    });
}

int32_t DCCloseImage(SdkImageDescriptor* image) {
    return SdkGuarded([&]() -> SdkStatus {
        const SdkImageLookup found = SdkFindImage(image);
        if (found.status != 0) {
            return found.status;
        }
        if (SdkFrame::InsideRunningCall()) {
            // Asked from a callback: the call that made it may still render or read the image,
            // which goes (with an image file's source) when that call returns.
            SdkFrame::DeferImageClose(image->handle);
            std::memset(image, 0, sizeof *image);
            return sdk_status::kOk;
        }
        SdkFrame::Images()->Remove(image->handle);
        const int32_t imageSize = found.image->GetMemorySize();
        SdkSource* source = found.image->GetSource();
        SdkStatus status = sdk_status::kOk;
        if (source == nullptr) {
            // An image that never found its source has nobody else to destroy it.
            std::unique_ptr<SdkImage> orphan(found.image);
        } else {
            const int32_t sourceBefore = source->MemorySize();
            status = source->CloseImage(found.image);
            // The source may let go of an entry it kept only for this image.
            SdkFrame::AddMemory(int64_t{source->MemorySize()} - sourceBefore);
            if (source->Descriptor()->type == DC_DESCRIPTOR_IMAGE_FILE) {
                // The private source lives exactly as long as its image, even when its close fails.
                // Any other image opened on it through a forged handle goes first.
                SdkFrame::CloseImagesOf(*source);
                const int32_t sourceSize = source->MemorySize();
                const SdkStatus closeStatus = source->Close();
                DestroySource(static_cast<int32_t>(source->Descriptor()->handle));
                SdkFrame::SubtractMemory(sourceSize, true);
                if (closeStatus != 0) {
                    status = closeStatus;
                }
            }
        }
        SdkFrame::SubtractMemory(imageSize, true);
        std::memset(image, 0, sizeof *image);
        return status;
    });
}
