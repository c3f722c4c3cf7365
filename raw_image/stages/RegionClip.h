#pragma once
// The margins and clipped edges of a render's strips: overlaps that later stages need, the
// rows and columns a strip's window reaches past the raster, and the totals.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

struct RegionClip {
    int32_t overlapRows = 0;
    int32_t overlapColumns = 0;
    int32_t chromaRows = 0;
    int32_t chromaColumns = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t totalColumnMargin = 0;
    int32_t totalRowMargin = 0;
};
static_assert(sizeof(RegionClip) == 40);
static_assert(offsetof(RegionClip, chromaRows) == 8 && offsetof(RegionClip, totalRowMargin) == 36);

}  // namespace TethrixSdk
