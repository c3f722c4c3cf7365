#pragma once
// The base of the SDK's storage volumes: every operation answers 0 and does nothing, except
// those that a volume gets from FindEntry (date and time, name, count of an extension).
#include <cstdint>

#include <tethrix_sdk.h>
#include "camera_sdk/scsi/SdkCardGeometry.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkStorageVolume {
public:
    SdkStorageVolume() = default;
    virtual ~SdkStorageVolume() = default;
    SdkStorageVolume(const SdkStorageVolume&) = delete;
    SdkStorageVolume& operator=(const SdkStorageVolume&) = delete;

    // Whether the volume has an owner and a whole geometry.
    virtual bool IsValid() { return false; }
    virtual SdkCardGeometry GetGeometry() { return {}; }
    virtual SdkStatus SetGeometry(const SdkCardGeometry&) { return sdk_status::kOk; }
    // Entry `index` (0-based, -1: count them all and give the last) of the extension ("*": any).
    virtual SdkStatus FindEntry(int32_t, const char*, SdkFatEntryRecord*) { return sdk_status::kOk; }
    // date x 65536 + time
    virtual SdkStatus GetEntryDateTime(const char* extension, int32_t index, uint32_t* dateTime);
    virtual SdkStatus GetEntryName(const char* extension, int32_t index, char name[13]);
    virtual SdkStatus WriteRange(const char*, uint32_t, uint32_t, const void*) { return sdk_status::kOk; }
    virtual SdkStatus ReadRange(const char*, uint32_t, uint32_t, void*) { return sdk_status::kOk; }
    virtual SdkStatus GetFileInfo(const char*, uint32_t*, uint16_t*, uint16_t*) { return sdk_status::kOk; }
    virtual SdkStatus CountEntries(const char* extension, uint16_t* count);
    virtual SdkStatus GetFreeImageCount(uint32_t, uint32_t*) { return sdk_status::kOk; }
    virtual SdkStatus Undelete() { return sdk_status::kOk; }
    virtual SdkStatus DeleteFile(const char*, uint16_t*) { return sdk_status::kOk; }
    virtual SdkStatus DeleteAll(const char*, uint16_t*) { return sdk_status::kOk; }
    virtual SdkStatus Reload() { return sdk_status::kOk; }
    virtual SdkStatus Format(const DCProgressRecord*) { return sdk_status::kOk; }
};

}  // namespace TethrixSdk
