#pragma once
// The geometry of a SCSI camera's memory card, as its status record reports it.
#include <cstdint>

namespace TethrixSdk {

struct SdkCardGeometry {
    uint8_t heads = 0;
    uint8_t sectorsPerTrack = 0;
    uint16_t cylinders = 0;
};
static_assert(sizeof(SdkCardGeometry) == 4);

// What FindEntry reports of a root-directory entry.
struct SdkFatEntryRecord {
    int32_t anyExtension = 0;
    char extension[3] = {};
    int32_t offset = 0;  // byte offset of the entry in the root directory
    int32_t matchCount = 0;
    uint8_t attribute = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
    char name[13] = {};  // "NAME.EXT"
};

}  // namespace TethrixSdk
