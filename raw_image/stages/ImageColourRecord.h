#pragma once
// The colour management of one image: the colour front's record (mode, last status, profile
// ids by slot), what the image last computed for its output (the colour-space code and the
// channel count of the mode's profile), the sample format of the planes it hands the colour
// front, and an optional rational matrix applied before the profile transform. The pipeline
// reads it through parameter 71.
#include <cstdint>

#include "raw_image/stages/RationalMatrix.h"
#include "sdk_base/colour/SdkImageColorRecord.h"

namespace TethrixSdk {

struct ImageColourRecord {
    ImageColourRecord() { front.sampleFormat = &sampleFormat; }
    ImageColourRecord(const ImageColourRecord&) = delete;
    ImageColourRecord& operator=(const ImageColourRecord&) = delete;

    SdkImageColorRecord front;
    uint32_t targetSpace = 0;  // four-character code as a host-order number ('sRGB' = 0x73524742)
    int32_t channels = 0;
    // 0: the planes hold 16-bit samples; 1 or 3: 12-bit samples in 16 bits.
    int32_t sampleFormat = 0;
    // Used when valid (every denominator non-zero); all zero by default.
    RationalMatrix profileMatrix{};
};

// Whether the colour front of the record converts through profiles (modes other than 0 and 1).
inline bool ColourByProfiles(const ImageColourRecord* record)
{
    return record != nullptr && record->front.mode != 0 && record->front.mode != 1;
}

}  // namespace TethrixSdk
