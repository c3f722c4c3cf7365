#pragma once
// Interpolates the samples of defective sensor columns inside one strip of raw samples (rows of
// `width` 16-bit samples). A listed column is rebuilt from its neighbours along the direction of
// least change; two defective columns side by side are rebuilt from the columns beyond the pair.
// With mosaic data only the column's green sites are rebuilt first, then its colour sites from the
// corrected greens. Entries are taken one after the other, in place, so a later entry sees what an
// earlier one wrote.
#include <cstdint>

#include "raw_image/pipeline/SdkColumnDefects.h"

namespace TethrixSdk {

struct DefectLimits {
    int32_t flat = 0;
    int32_t smooth = 0;
    int32_t detail = 0;
    int32_t pairFlat = 0;
    int32_t pairDetail = 0;
};

class ColumnDefectCorrection {
public:
    // The strip starts at raster column `firstColumn`; `mosaic` tells whether it holds a colour mosaic.
    static void Correct(int16_t* strip, int32_t firstColumn, int32_t width, int32_t rows, bool mosaic,
                        const SdkColumnDefects& defects);
    static void Correct(int16_t* strip, int32_t firstColumn, int32_t width, int32_t rows, bool mosaic, int32_t count,
                        int32_t levelLimit, const ColumnDefectEntry* entries, const DefectLimits& limits);

    // Whether the column next to entry `index` is listed too (a usable entry of kind 1); side 0
    // when it lies on the left, 1 on the right. Side is left alone when there is none.
    static bool FindAdjacentDefect(int32_t count, int32_t index, int32_t levelLimit, const ColumnDefectEntry* entries,
                                   int32_t& side);

    static bool Usable(const ColumnDefectEntry& entry, int32_t levelLimit);
};

}  // namespace TethrixSdk
