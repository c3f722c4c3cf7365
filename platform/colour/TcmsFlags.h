#pragma once
// The lcms2 flags of the transforms the layer builds, by lcms2 input format. Input of more
// than 8 bits runs through the profiles themselves: lcms2's precalculated tables stray by
// thousands of 16-bit steps near black and outside the gamut. 8-bit input keeps the tables,
// the fast path. Oracles in tests and benchmarks build with the same flags.
#include <lcms2.h>

namespace tcms {

inline cmsUInt32Number LcmsTransformFlags(cmsUInt32Number inputFormat) {
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (T_BYTES(inputFormat) != 1) flags |= cmsFLAGS_NOOPTIMIZE;
    return flags;
}

}  // namespace tcms
