#pragma once
// One sound file of an image's sound-file list.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

struct SdkSoundRecord {
    char name[256];
    uint16_t date;  // creation DOS date, as the source lists it
    uint16_t time;
    uint32_t reserved;
    uint32_t size;
};

static_assert(sizeof(SdkSoundRecord) == 268);
static_assert(offsetof(SdkSoundRecord, date) == 256);
static_assert(offsetof(SdkSoundRecord, reserved) == 260);
static_assert(offsetof(SdkSoundRecord, size) == 264);

}  // namespace TethrixSdk
