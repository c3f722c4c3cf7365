#pragma once
// The colour management of one image: the colour front's record (mode, last status, profile
// ids by slot) and what the image last computed for its output: the colour-space code and
// the channel count of the mode's profile. The pipeline reads it through parameter 71.
#include <cstdint>

#include "camera_sdk/colour/SdkImageColorRecord.h"

struct ImageColourRecord {
    SdkImageColorRecord front;
    uint32_t targetSpace = 0;  // four-character code as a host-order number ('sRGB' = 0x73524742)
    int32_t channels = 0;
};
