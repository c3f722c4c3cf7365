#pragma once
// One entry of a source's image list: a file of the source and the image opened on it. A plain
// record that the lists copy byte for byte: it names the image and the file kept open for it,
// which the source owns: neither goes through an entry, and a copy of an entry is no second owner.

#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

class SdkImage;
class SdkFile;

struct SdkImageEntry {
    // Entry kinds.
    static constexpr int32_t kKindTif = 0;
    static constexpr int32_t kKindJpg = 1;
    static constexpr int32_t kKindWav = 2;
    static constexpr int32_t kKindNone = 4;

    uint32_t reserved0;
    uint32_t reserved4;
    uint16_t found;
    char name[264];
    uint16_t creationDate;
    uint16_t creationTime;
    uint16_t modificationDate;
    uint16_t modificationTime;
    uint16_t padding282;
    uint32_t size;
    int32_t kind;
    uint8_t cameraRecord[32];
    uint32_t attributes;
    SdkImage* image;    // the open image of this entry, null when none; owned by the source
    SdkFile* openFile;  // the file kept open for its reads, null when none; owned by the source
};

static_assert(sizeof(SdkImageEntry) == 344);
static_assert(offsetof(SdkImageEntry, found) == 8);
static_assert(offsetof(SdkImageEntry, name) == 10);
static_assert(offsetof(SdkImageEntry, creationDate) == 274);
static_assert(offsetof(SdkImageEntry, modificationTime) == 280);
static_assert(offsetof(SdkImageEntry, size) == 284);
static_assert(offsetof(SdkImageEntry, kind) == 288);
static_assert(offsetof(SdkImageEntry, cameraRecord) == 292);
static_assert(offsetof(SdkImageEntry, attributes) == 324);
static_assert(offsetof(SdkImageEntry, image) == 328);
static_assert(offsetof(SdkImageEntry, openFile) == 336);

}  // namespace TethrixSdk
