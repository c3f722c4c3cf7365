// The exported image functions whose checks differ from the image-call pattern.

#include <cstring>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkJpegConversion.h"
#include "camera_sdk/frame/SdkPathArgument.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

// The hidden value that the SDK answers itself, before any image lookup.
constexpr int32_t kCopyRetryCountId = 13;

// Finds a valid image for a call; the status when there is none.
SdkImageLookup FindValidImage(SdkImageDescriptor* descriptor) {
    const SdkImageLookup found = SdkFindImage(descriptor);
    if (found.status == 0 && !found.image->IsValid()) {
        return {sdk_status::kImageNotOpen, nullptr};
    }
    return found;
}

}  // namespace

int32_t DCSetImageDescription(SdkImageDescriptor* image, int32_t length, void* text) {
    return SdkGuarded([&]() -> SdkStatus {
        const SdkImageLookup found = SdkFindImage(image);
        if (found.status != 0) {
            return found.status;
        }
        if (text == nullptr) {
            return sdk_status::kInvalid;
        }
        if (!found.image->IsValid()) {
            return sdk_status::kImageNotOpen;
        }
        return found.image->SetImageDescription(image, length, text);
    });
}

int32_t DCGetHidden(SdkImageDescriptor* image, int32_t id, void* value) {
    return SdkGuarded([&]() -> SdkStatus {
        if (value == nullptr) {
            return sdk_status::kInvalid;
        }
        if (id == kCopyRetryCountId) {
            const uint32_t count = SdkFile::TakeCopyRetryCount();
            std::memcpy(value, &count, sizeof count);
            return sdk_status::kOk;
        }
        const SdkImageLookup found = FindValidImage(image);
        if (found.status != 0) {
            return found.status;
        }
        return SdkFinishImageCall(found.image->GetHidden(id, value), *found.image, image);
    });
}

int32_t DCSetHidden(SdkImageDescriptor* image, int32_t id, void* value) {
    return SdkGuarded([&]() -> SdkStatus {
        if (value == nullptr) {
            return sdk_status::kInvalid;
        }
        const SdkImageLookup found = FindValidImage(image);
        if (found.status != 0) {
            return found.status;
        }
        return SdkFinishImageCall(found.image->SetHidden(id, value), *found.image, image);
    });
}

int32_t DCGetExtension(SdkImageDescriptor* image, int32_t id, void* record) {
    return SdkGuarded([&]() -> SdkStatus {
        if (image == nullptr) {
            return sdk_status::kInvalid;
        }
        const SdkImageLookup found = SdkFindImageByHandle(image->handle);
        if (found.status != 0) {
            return sdk_status::kNoImageHandle;
        }
        if (record == nullptr) {
            return sdk_status::kInvalid;
        }
        return SdkFinishImageCall(found.image->GetExtension(id, record), *found.image, image);
    });
}

int32_t DCWriteWhiteBalanceFile(SdkImageDescriptor* image, const char* path, const char* description) {
    return SdkGuarded([&]() -> SdkStatus {
        if (SdkFrame::DriverState() == nullptr || SdkFrame::Sources() == nullptr || SdkFrame::Images() == nullptr) {
            return sdk_status::kInvalid;
        }
        const SdkPathArgument local(path);
        if (image == nullptr || !local.IsValid()) {
            return sdk_status::kInvalid;
        }
        if (image->handle == 0) {
            return sdk_status::kNoImageHandle;
        }
        if (image->colorFlag == 0) {
            return sdk_status::kNoWhiteBalance;
        }
        const SdkImageLookup found = SdkFindImageByHandle(image->handle);
        if (found.status != 0) {
            return found.status;
        }
        return found.image->WriteWhiteBalanceFile(local.Get(), description);
    });
}

int32_t DCConvertToJPEG(SdkImageDescriptor* image, const char* outputPath, SdkImageBuffer* buffer, void* userData,
                        const uint32_t* options) {
    return SdkGuarded([&]() -> SdkStatus {
        if (image == nullptr) {
            return sdk_status::kNullImageDescriptor;
        }
        const SdkPathArgument local(outputPath);
        if (!local.IsValid() || buffer == nullptr) {
            return sdk_status::kInvalid;
        }
        if (image->handle == 0) {
            return sdk_status::kNoImageHandle;
        }
        if (options == nullptr) {
            return sdk_status::kInvalid;
        }
        const SdkJpegConversion::Convert convert = SdkJpegConversion::Current();
        if (convert == nullptr) {
            return sdk_status::kInvalid;  // no converter could be created
        }
        return convert(image, local.Get(), buffer, userData, options);
    });
}
