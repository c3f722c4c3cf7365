#include "camera_sdk/scsi/SdkStorageVolume.h"

#include <cstring>

namespace TethrixSdk {

SdkStatus SdkStorageVolume::GetEntryDateTime(const char* extension, int32_t index, uint32_t* dateTime) {
    SdkFatEntryRecord record;
    const SdkStatus status = FindEntry(index, extension, &record);
    if (dateTime != nullptr) *dateTime = uint32_t(record.date) << 16 | record.time;
    return status;
}

SdkStatus SdkStorageVolume::GetEntryName(const char* extension, int32_t index, char name[13]) {
    SdkFatEntryRecord record;
    const SdkStatus status = FindEntry(index, extension, &record);
    if (name != nullptr) std::memcpy(name, record.name, sizeof record.name);
    return status;
}

SdkStatus SdkStorageVolume::CountEntries(const char* extension, uint16_t* count) {
    SdkFatEntryRecord record;
    const SdkStatus status = FindEntry(-1, extension, &record);
    if (count != nullptr) *count = uint16_t(record.matchCount);
    return status;
}

}  // namespace TethrixSdk
