// Opening and closing sources: DCOpenSource, DCOpenCameraFolder, DCCloseSource.

#include <cstring>
#include <memory>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_sdk/fire/SdkFireManager.h"
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkPathArgument.h"
#include "camera_sdk/frame/SdkSourceFactory.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

struct CreatedSource {
    SdkStatus status;
    std::unique_ptr<SdkSource> source;
};

CreatedSource CreateSourceFor(const SdkSourceDescriptor& descriptor) {
    const SdkSourceFactory::Creators& creators = SdkSourceFactory::Current();
    std::unique_ptr<SdkSource> source;
    if (descriptor.type == DC_DESCRIPTOR_FOLDER) {
        if (!SdkPathArgument::FitsField(descriptor.location.path)) {
            return {sdk_status::kInvalid, nullptr};
        }
        source = creators.fileSource != nullptr ? creators.fileSource(descriptor) : nullptr;
    } else if (descriptor.type == DC_DESCRIPTOR_CAMERA && descriptor.kind == DC_CAMERA_KIND_SCSI) {
        source = creators.scsiCamera != nullptr ? creators.scsiCamera(&descriptor) : nullptr;
    } else if (descriptor.type == DC_DESCRIPTOR_CAMERA && descriptor.kind == DC_CAMERA_KIND_FIRE) {
        const SdkStatus status = SdkRequireFireManager();
        if (status != 0) {
            return {status, nullptr};
        }
        source = creators.fireCamera != nullptr ? creators.fireCamera(*SdkFrame::FireManager(), &descriptor) : nullptr;
    } else {
        return {sdk_status::kWrongDescriptor, nullptr};
    }
    return {source ? sdk_status::kOk : sdk_status::kInvalid, std::move(source)};
}

// A folder binds to its camera by pointer: the handle of the caller's camera descriptor
// must name an IEEE-1394 camera, whatever the descriptor itself claims.
bool IsFireCamera(const SdkSource& source) {
    const SdkSourceDescriptor* own = source.Descriptor();
    return own->type == DC_DESCRIPTOR_CAMERA && own->kind == DC_CAMERA_KIND_FIRE;
}

// Removes a registered source from the table, which destroys it.
void UnregisterAndDestroy(int32_t handle) {
    if (SdkSourceTable* sources = SdkFrame::Sources()) {
        sources->Remove(handle);
    }
}

// Whether `handle` still names `source`: a close asked for inside a callback takes it off at once.
bool StillRegistered(int32_t handle, const SdkSource& source) {
    SdkSourceTable* sources = SdkFrame::Sources();
    return sources != nullptr && sources->Find(handle) == &source;
}

}  // namespace

int32_t DCOpenSource(SdkSourceDescriptor* descriptor) {
    return SdkGuarded([&]() -> SdkStatus {
        if (descriptor == nullptr || SdkFrame::Sources() == nullptr) {
            return sdk_status::kInvalid;
        }
        CreatedSource created = CreateSourceFor(*descriptor);
        if (created.status != 0) {
            return created.status;
        }
        if (!created.source->IsOpen()) {
            return sdk_status::kSourceNotOpen;
        }
        const SdkStatus status = created.source->Open(descriptor);
        if (status != 0 && status != sdk_status::kCardUnmountable) {
            return status;
        }
        SdkSource* source = created.source.get();
        SdkSourceTable* sources = SdkFrame::Sources();
        if (sources == nullptr) {
            // A callback of the open (a camera's event) closed the SDK.
            sdk_status::Ignore(source->Close(), "the source was never registered, and the SDK is closed");
            return sdk_status::kInvalid;
        }
        int32_t handle = 0;
        try {
            handle = sources->Add(std::move(created.source));
        } catch (...) {
            sdk_status::Ignore(source->Close(),
                               "clean-up of a source never registered, after a failure that is thrown");
            throw;
        }
        SdkFrame::AddMemory(source->MemorySize());
        descriptor->handle = static_cast<uint32_t>(handle);
        return status;
    });
}

int32_t DCOpenCameraFolder(SdkSourceDescriptor* camera, SdkSourceDescriptor* folder) {
    return SdkGuarded([&]() -> SdkStatus {
        if (camera == nullptr) {
            return sdk_status::kInvalid;
        }
        if (camera->handle == 0) {
            return sdk_status::kNoHandle;
        }
        SdkSourceTable* sources = SdkFrame::Sources();
        if (folder == nullptr || sources == nullptr) {
            return sdk_status::kInvalid;
        }
        if (folder->type != DC_DESCRIPTOR_CAMERA_FOLDER || camera->kind != DC_CAMERA_KIND_FIRE) {
            return sdk_status::kWrongDescriptor;
        }
        const SdkStatus managerStatus = SdkRequireFireManager();
        if (managerStatus != 0) {
            return managerStatus;
        }
        const SdkSourceFactory::Creators& creators = SdkSourceFactory::Current();
        if (!SdkPathArgument::FitsField(folder->location.path) || creators.cameraFolder == nullptr) {
            return sdk_status::kInvalid;
        }
        std::unique_ptr<SdkSource> created = creators.cameraFolder(*folder);
        if (!created) {
            return sdk_status::kInvalid;
        }
        SdkSource* folderSource = created.get();
        const int32_t handle = sources->Add(std::move(created));
        folder->handle = static_cast<uint32_t>(handle);
        if (!folderSource->IsOpen()) {
            UnregisterAndDestroy(handle);
            return sdk_status::kSourceNotOpen;
        }
        // From here on a failure leaves the folder source registered: the caller closes it,
        // and its close takes back what it counts now.
        const int32_t sizeBeforeOpen = folderSource->MemorySize();
        SdkFrame::AddMemory(sizeBeforeOpen);
        SdkSource* cameraSource = sources->Find(static_cast<int32_t>(camera->handle));
        if (cameraSource == nullptr || !IsFireCamera(*cameraSource)) {
            return sdk_status::kCameraNotRegistered;
        }
        // Remembered first, so that the camera's close takes the folder along whatever follows.
        SdkFrame::BindFolderToCamera(handle, static_cast<int32_t>(camera->handle));
        if (creators.bindFolderToCamera != nullptr) {
            creators.bindFolderToCamera(*folderSource, *cameraSource);
        }
        const SdkStatus status = folderSource->Open(folder);
        SdkFrame::AddMemory(int64_t{folderSource->MemorySize()} - sizeBeforeOpen);
        if (!StillRegistered(handle, *folderSource)) {
            // A callback of the open (a camera's event) closed the SDK, or the folder: it goes
            // when this call returns, and its handle names nothing.
            folder->handle = 0;
            return status != 0 ? status : sdk_status::kInvalid;
        }
        if (status != 0) {
            return status;
        }
        folder->kind = camera->kind;
        folder->family = camera->family;
        folder->modelId = camera->modelId;
        return sdk_status::kOk;
    });
}

int32_t DCCloseSource(SdkSourceDescriptor* descriptor) {
    return SdkGuarded([&]() -> SdkStatus {
        SdkSourceTable* sources = SdkFrame::Sources();
        if (sources == nullptr) {
            return sdk_status::kInvalid;
        }
        if (descriptor == nullptr) {
            return sdk_status::kNoHandle;
        }
        const auto handle = static_cast<int32_t>(descriptor->handle);
        SdkSource* source = sources->Find(handle);
        if (source == nullptr) {
            return sdk_status::kNoHandle;
        }
        // A camera folder holds its camera by pointer, and its client holds the folder's
        // handle: the camera stays, with its folders, until the client has closed them.
        if (!SdkFrame::FoldersOfCamera(handle).empty()) {
            return sdk_status::kFoldersOpen;
        }
        if (SdkFrame::InsideRunningCall()) {
            // Asked from a callback: the call that made it still uses the source (and a folder
            // its camera), which goes when that call returns.
            SdkFrame::DeferSourceClose(handle);
            std::memset(descriptor, 0, sizeof *descriptor);
            return sdk_status::kOk;
        }
        SdkFrame::CloseImagesOf(*source);
        const int32_t size = source->MemorySize();
        const SdkStatus status = source->Close();
        if (status != 0) {
            return status;
        }
        SdkFrame::ForgetFolder(handle);
        UnregisterAndDestroy(handle);
        SdkFrame::SubtractMemory(size, false);
        std::memset(descriptor, 0, sizeof *descriptor);
        return sdk_status::kOk;
    });
}
