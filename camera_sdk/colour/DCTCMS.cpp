// The exported colour-management functions of the SDK.
#include <cstring>

#include <tethrix_sdk.h>
#include "camera_sdk/colour/SdkColorImageAccess.h"
#include "sdk_base/colour/SdkColorManager.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

bool SdkOpen() { return SdkColorImageAccess::Current()->DriverOpen(); }

SdkColorImage* ImageOf(const SdkImageDescriptor* descriptor) {
    return SdkColorImageAccess::Current()->FindImage(descriptor);
}

SdkStatus Refresh(SdkImageDescriptor* descriptor, SdkColorImage& image) {
    return SdkColorImageAccess::Current()->RefreshDescriptor(descriptor, image);
}

}  // namespace

int32_t DCTCMSOpen(uint32_t* context, int32_t* libraryStatus) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    return ToCode(SdkColorManager::Open(context, libraryStatus));
}

int32_t DCTCMSClose(uint32_t context, int32_t* libraryStatus) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    return ToCode(SdkColorManager::Close(context, libraryStatus));
}

int32_t DCTCMSSetMode(SdkImageDescriptor* image, int32_t mode) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!image) return ToCode(sdk_status::kNullImageDescriptor);
    SdkColorImage* object = ImageOf(image);
    if (!object) return ToCode(sdk_status::kInvalid);
    if (mode == 0) return ToCode(sdk_status::kColorModeZero);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    SdkStatus status = object->SetColorMode(mode);
    if (status != sdk_status::kOk) return ToCode(status);
    return ToCode(Refresh(image, *object));
}

int32_t DCTCMSGetMode(SdkImageDescriptor* image) {
    if (!SdkOpen() || !SdkColorManager::IsOpen() || !image) return 0;
    SdkColorImage* object = ImageOf(image);
    if (!object) return 0;
    int32_t mode = object->GetColorMode();
    return mode == 0 ? 1 : mode;
}

int32_t DCTCMSSetProfile(SdkImageDescriptor* image, int32_t slot, const char* path, int32_t variant,
                         SdkProfileRecord* record, SdkProfileHeader* header) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (slot < 0 || slot > 7) return ToCode(sdk_status::kColorBadSlot);
    if (!image) return ToCode(sdk_status::kNullImageDescriptor);
    if (record) std::memset(record, 0, sizeof *record);
    if (header) std::memset(header, 0, sizeof *header);
    SdkColorImage* object = ImageOf(image);
    if (!object) return ToCode(sdk_status::kInvalid);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    SdkStatus status = object->SetColorProfile(path, slot, variant, record, header);
    if (status != sdk_status::kOk) return ToCode(status);
    return ToCode(Refresh(image, *object));
}

int32_t DCTCMSGetProfileInfo(SdkImageDescriptor* image, int32_t slot, char* path, SdkProfileRecord* record,
                             SdkProfileHeader* header) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!path) return ToCode(sdk_status::kInvalid);
    std::memset(path, 0, DC_PATH_SIZE);
    if (!record) return ToCode(sdk_status::kInvalid);
    std::memset(record, 0, sizeof *record);
    if (header) std::memset(header, 0, sizeof *header);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    if (slot < 0 || slot > 7) return ToCode(sdk_status::kColorBadSlot);
    if (!image) return ToCode(sdk_status::kNullImageDescriptor);
    SdkColorImage* object = ImageOf(image);
    if (!object) return ToCode(sdk_status::kInvalid);
    SdkStatus status = SdkColorManager::Peek()->GetProfileInfo(object->ColorRecord(), slot, path, record, header);
    // The record's first word (always 0) becomes the image's last status.
    object->SetColorStatus(static_cast<int32_t>(record->zero));
    return ToCode(status);
}

int32_t DCTCMSGetLastStatus(SdkImageDescriptor* image, int32_t* status) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!image) return ToCode(sdk_status::kNullImageDescriptor);
    SdkColorImage* object = ImageOf(image);
    if (!object) return ToCode(sdk_status::kInvalid);
    if (!status) return ToCode(sdk_status::kNullOutput);
    *status = object->GetColorStatus();
    return ToCode(sdk_status::kOk);
}

int32_t DCTCMSGetErrorText(int32_t code, char* buffer, uint32_t size) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    return ToCode(SdkColorManager::Peek()->GetErrorText(code, buffer, size));
}

int32_t DCTCMSSetCacheControl(const SdkColorCacheControl* control) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    if (!control) return ToCode(sdk_status::kNullOutput);
    SdkColorManager::Peek()->SetCacheControl(*control);
    return ToCode(sdk_status::kOk);
}

int32_t DCTCMSGetCacheControl(SdkColorCacheControl* control) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    if (!control) return ToCode(sdk_status::kNullOutput);
    *control = SdkColorManager::Peek()->CacheControl();
    return ToCode(sdk_status::kOk);
}

int32_t DCTCMSSenseCache(SdkColorCacheStats* stats) {
    if (!SdkOpen()) return ToCode(sdk_status::kSdkNotOpen);
    if (!SdkColorManager::IsOpen()) return ToCode(sdk_status::kColorNotOpen);
    if (stats) *stats = SdkColorManager::Peek()->SenseCache();
    return ToCode(sdk_status::kOk);
}
