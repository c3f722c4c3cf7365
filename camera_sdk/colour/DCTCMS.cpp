// The exported colour-management functions of the SDK.
#include <cstring>

#include "camera_sdk/colour/SdkColorImageAccess.h"
#include "camera_sdk/colour/SdkColorManager.h"
#include "camera_sdk/colour/SdkColorStatus.h"
#include "tethrix_sdk.h"

namespace {

bool SdkOpen() { return SdkColorImageAccess::Current()->DriverOpen(); }

SdkColorImage* ImageOf(const SdkImageDescriptor* descriptor) {
    return SdkColorImageAccess::Current()->FindImage(descriptor);
}

int32_t Refresh(SdkImageDescriptor* descriptor, SdkColorImage& image) {
    return SdkColorImageAccess::Current()->RefreshDescriptor(descriptor, image);
}

}  // namespace

int32_t DCTCMSOpen(uint32_t* context, int32_t* libraryStatus) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    return SdkColorManager::Open(context, libraryStatus);
}

int32_t DCTCMSClose(uint32_t context, int32_t* libraryStatus) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    return SdkColorManager::Close(context, libraryStatus);
}

int32_t DCTCMSSetMode(SdkImageDescriptor* image, int32_t mode) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!image) return kColorNullDescriptor;
    SdkColorImage* object = ImageOf(image);
    if (!object) return kColorInvalid;
    if (mode == 0) return kColorModeZero;
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    int32_t status = object->SetColorMode(mode);
    if (status != kColorOk) return status;
    return Refresh(image, *object);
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
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (slot < 0 || slot > 7) return kColorBadSlot;
    if (!image) return kColorNullDescriptor;
    if (record) std::memset(record, 0, sizeof *record);
    if (header) std::memset(header, 0, sizeof *header);
    SdkColorImage* object = ImageOf(image);
    if (!object) return kColorInvalid;
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    int32_t status = object->SetColorProfile(path, slot, variant, record, header);
    if (status != kColorOk) return status;
    return Refresh(image, *object);
}

int32_t DCTCMSGetProfileInfo(SdkImageDescriptor* image, int32_t slot, char* path, SdkProfileRecord* record,
                             SdkProfileHeader* header) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!path) return kColorInvalid;
    std::memset(path, 0, DC_PATH_SIZE);
    if (!record) return kColorInvalid;
    std::memset(record, 0, sizeof *record);
    if (header) std::memset(header, 0, sizeof *header);
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    if (slot < 0 || slot > 7) return kColorBadSlot;
    if (!image) return kColorNullDescriptor;
    SdkColorImage* object = ImageOf(image);
    if (!object) return kColorInvalid;
    int32_t status = SdkColorManager::Peek()->GetProfileInfo(object->ColorRecord(), slot, path, record, header);
    // The record's first word (always 0) becomes the image's last status.
    object->SetColorStatus(static_cast<int32_t>(record->zero));
    return status;
}

int32_t DCTCMSGetLastStatus(SdkImageDescriptor* image, int32_t* status) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!image) return kColorNullDescriptor;
    SdkColorImage* object = ImageOf(image);
    if (!object) return kColorInvalid;
    if (!status) return kColorNullOutput;
    *status = object->GetColorStatus();
    return kColorOk;
}

int32_t DCTCMSGetErrorText(int32_t code, char* buffer, uint32_t size) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    return SdkColorManager::Peek()->GetErrorText(code, buffer, size);
}

int32_t DCTCMSSetCacheControl(const SdkColorCacheControl* control) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    if (!control) return kColorNullOutput;
    SdkColorManager::Peek()->SetCacheControl(*control);
    return kColorOk;
}

int32_t DCTCMSGetCacheControl(SdkColorCacheControl* control) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    if (!control) return kColorNullOutput;
    *control = SdkColorManager::Peek()->CacheControl();
    return kColorOk;
}

int32_t DCTCMSSenseCache(SdkColorCacheStats* stats) {
    if (!SdkOpen()) return kColorSdkNotOpen;
    if (!SdkColorManager::IsOpen()) return kColorNotOpen;
    if (stats) *stats = SdkColorManager::Peek()->SenseCache();
    return kColorOk;
}
