#pragma once
// The tone and balance settings of a family-2 raw image (its adjustment block), as the image fills
// them from the file and the V23 pipeline reads them: the tone scale's black, reference and white
// anchors, the chroma offsets of the tone neutral, and the dirty flags of the tables the pipeline
// keeps between renders. The pipeline clears a flag after a rebuild and sets it after a failure.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

struct ToneSettings {
    int32_t referenceOverride = 0;      // tag 3122: the reference in balance mode 5
    int32_t chromaOffset1 = 0;          // tag 3123
    int32_t chromaOffset2 = 0;          // tag 3124
    uint16_t blackPoint = 0;            // tag 3109
    uint16_t referenceLevel = 0;        // tag 3110
    uint16_t whitePoint = 0;            // tag 3111
    uint16_t furtherToneScale[4] = {};  // tags 3142, 3143, 3145, 3146: kept in the block, read by no pipeline
    int32_t curveDirty = 1;
    int32_t renderBalanceDirty = 1;
    int32_t thumbnailBalanceDirty = 1;
    int32_t adjustmentUsable = 0;  // the flag of tag 3125
    int32_t versionTwo = 0;        // the file's version-2 flag
};
static_assert(offsetof(ToneSettings, blackPoint) == 12 && offsetof(ToneSettings, curveDirty) == 28);
static_assert(sizeof(ToneSettings) == 48);

}  // namespace TethrixSdk
