#pragma once
// The lcms2 flags of the transforms the layer builds: lcms2 evaluates through the profiles
// themselves, whatever the input, since its precalculated tables stray by thousands of 16-bit
// steps near black and outside the gamut (and by up to 18 codes at 8 bits). 8-bit results of
// three-channel chains come from the compiled pipeline instead, within a code of these.
// Oracles in tests and benchmarks build with the same flags.
#include <lcms2.h>

namespace Platform::cms {

inline cmsUInt32Number LcmsTransformFlags(cmsUInt32Number /*inputFormat*/) {
    return cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
}

}  // namespace Platform::cms
