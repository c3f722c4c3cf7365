#pragma once
// The colour record every SDK image keeps: mode, the library's last status, where the image's
// output sample format is, and the ids of the cached colour objects by slot.
#include <cstdint>

namespace TethrixSdk {

struct SdkImageColorRecord {
    int32_t mode = 1;        // 1 none; 2, 3, 4
    int32_t lastStatus = 0;  // the colour library's last status for this image
    // The sample-format value of the image's output-format record (0 = 16-bit, 1 or 3 = 12-bit).
    const int32_t* sampleFormat = nullptr;
    // 1, 2: combined transforms of modes 2 and 3; 3 input; 4, 5 outputs of modes 2 and 3;
    // 6 intermediate; 7 a further profile. Slot 0 is unused.
    uint32_t ids[8] = {};
};
static_assert(sizeof(SdkImageColorRecord) == 48, "SdkImageColorRecord layout");

}  // namespace TethrixSdk
