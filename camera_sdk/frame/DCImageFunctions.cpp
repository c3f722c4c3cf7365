// The exported image functions that follow the image-call pattern: find the image, check
// it, run its operation, and on success rewrite the caller's descriptor from the image.

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkPathArgument.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

// Whether the operation's own status decides, or the refresh always follows.
enum class OperationStatus { Tested, Ignored };

template <typename Operation>
int32_t CallImage(SdkImageDescriptor* descriptor, OperationStatus use, Operation&& operation) {
    return SdkGuarded([&]() -> SdkStatus {
        const SdkImageLookup found = SdkFindImage(descriptor);
        if (found.status != 0) {
            return found.status;
        }
        if (!found.image->IsValid()) {
            return sdk_status::kImageNotOpen;
        }
        const SdkStatus status = operation(*found.image);
        return SdkFinishImageCall(use == OperationStatus::Tested ? status : sdk_status::kOk, *found.image, descriptor);
    });
}

// As CallImage, for a getter whose output pointer must not be null.
template <typename Output, typename Operation>
int32_t CallImageGetter(SdkImageDescriptor* descriptor, const Output* output, OperationStatus use,
                        Operation&& operation) {
    return SdkGuarded([&]() -> SdkStatus {
        const SdkImageLookup found = SdkFindImage(descriptor);
        if (found.status != 0) {
            return found.status;
        }
        if (output == nullptr) {
            return sdk_status::kNullOutput;
        }
        if (!found.image->IsValid()) {
            return sdk_status::kImageNotOpen;
        }
        const SdkStatus status = operation(*found.image);
        return SdkFinishImageCall(use == OperationStatus::Tested ? status : sdk_status::kOk, *found.image, descriptor);
    });
}

}  // namespace

int32_t DCSetProcessingDirectory(SdkImageDescriptor* image, const char* folder) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) {
        const SdkPathArgument local(folder);
        return local.IsValid() ? i.SetProcessingDirectory(local.Get()) : sdk_status::kInvalid;
    });
}

int32_t DCGetProcessingDirectory(SdkImageDescriptor* image, char* buffer) {
    return CallImageGetter(image, buffer, OperationStatus::Ignored,
                           [&](SdkImage& i) { return i.GetProcessingDirectory(buffer); });
}

int32_t DCGetThumbnail(SdkImageDescriptor* image, void* buffer) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.GetThumbnail(buffer); });
}

int32_t DCGetImage(SdkImageDescriptor* image, SdkImageBuffer* buffer, void* userData) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.GetImage(buffer, userData); });
}

int32_t DCLoadCache(SdkImageDescriptor* image, void* buffer, int32_t chunkCount, int32_t* done) {
    return CallImage(image, OperationStatus::Tested,
                     [&](SdkImage& i) { return i.LoadCache(buffer, chunkCount, done); });
}

int32_t DCDecompressCache(SdkImageDescriptor* image, int32_t value) {
    // The image answers this one with a status code.
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.DecompressCache(value); });
}

int32_t DCCleanupCache(SdkImageDescriptor* image) {
    return CallImage(image, OperationStatus::Ignored, [](SdkImage& i) { return i.CleanupCache(); });
}

int32_t DCSaveProcessParameters(SdkImageDescriptor* image) {
    if (image == nullptr) {
        return ToCode(sdk_status::kInvalid);
    }
    return CallImage(image, OperationStatus::Tested, [](SdkImage& i) { return i.SaveProcessParameters(); });
}

int32_t DCGetSoundInfo(SdkImageDescriptor* image, int32_t index, SdkSoundInfo* info) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.GetSoundInfo(index, info); });
}

int32_t DCGetSound(SdkImageDescriptor* image, SdkSoundInfo* info, void* buffer) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.GetSound(info, buffer); });
}

int32_t DCSetImageType(SdkImageDescriptor* image, int32_t type) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) {
        const SdkStatus status = i.SetImageType(type, 0);
        return status != 0 ? status : i.UpdateColorSpace(type, image->colorSpace, nullptr);
    });
}

int32_t DCGetImageType(SdkImageDescriptor* image, int32_t* type) {
    return CallImageGetter(image, type, OperationStatus::Ignored, [&](SdkImage& i) { return i.GetImageType(type); });
}

int32_t DCSetRotateType(SdkImageDescriptor* image, float degrees) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.SetRotateType(degrees); });
}

int32_t DCGetRotateType(SdkImageDescriptor* image, float* degrees) {
    return CallImageGetter(image, degrees, OperationStatus::Ignored,
                           [&](SdkImage& i) { return i.GetRotateType(degrees); });
}

int32_t DCSetWhiteBalance(SdkImageDescriptor* image, int32_t type, const uint16_t* values) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.SetWhiteBalance(type, values); });
}

int32_t DCGetWhiteBalance(SdkImageDescriptor* image, int32_t* type, uint16_t* values) {
    const void* both = type != nullptr && values != nullptr ? type : nullptr;
    return CallImageGetter(image, both, OperationStatus::Tested,
                           // The image answers this one with a status code.
                           [&](SdkImage& i) { return i.GetWhiteBalance(type, values); });
}

int32_t DCCalculateWhiteBalance(SdkImageDescriptor* image, const SdkRect16* rect, uint16_t* values) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) {
        if (rect == nullptr) {
            return sdk_status::kInvalid;
        }
        SdkRect16 sensor = *rect;
        const SdkStatus status = i.MapWindowToSensor(&sensor);
        return status != 0 ? status : i.CalculateWhiteBalance(&sensor, values);
    });
}

int32_t DCSetOutputWindow(SdkImageDescriptor* image, const SdkRect16* rect) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) {
        if (rect == nullptr) {
            return sdk_status::kInvalid;
        }
        SdkRect16 sensor = *rect;
        const SdkStatus status = i.MapWindowToSensor(&sensor);
        return status != 0 ? status : i.SetOutputWindow(&sensor);
    });
}

int32_t DCGetOutputWindow(SdkImageDescriptor* image, SdkRect16* rect) {
    return CallImageGetter(image, rect, OperationStatus::Tested, [&](SdkImage& i) {
        i.GetOutputWindow(rect);
        return i.MapWindowFromSensor(rect);
    });
}

int32_t DCSetSubSample(SdkImageDescriptor* image, uint16_t factor) {
    return CallImage(image, OperationStatus::Tested, [&](SdkImage& i) { return i.SetSubSample(factor); });
}

int32_t DCGetSubSample(SdkImageDescriptor* image, uint16_t* factor) {
    return CallImageGetter(image, factor, OperationStatus::Ignored,
                           [&](SdkImage& i) { return i.GetSubSample(factor); });
}

int32_t DCSetImagePadBytes(SdkImageDescriptor* image, uint8_t bytes) {
    return CallImage(image, OperationStatus::Ignored, [&](SdkImage& i) { return i.SetImagePadBytes(bytes); });
}

int32_t DCGetImagePadBytes(SdkImageDescriptor* image, uint8_t* bytes) {
    return CallImageGetter(image, bytes, OperationStatus::Ignored,
                           [&](SdkImage& i) { return i.GetImagePadBytes(bytes); });
}

int32_t DCSetExtension(SdkImageDescriptor* image, int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3,
                       uintptr_t value4, uintptr_t value5) {
    if (image == nullptr) {
        return ToCode(sdk_status::kInvalid);
    }
    return CallImage(image, OperationStatus::Tested,
                     [&](SdkImage& i) { return i.SetExtension(id, value1, value2, value3, value4, value5); });
}
