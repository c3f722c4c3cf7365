#pragma once
// The look operators of the generated look profiles, applied in LCh.
#include <lcms2.h>

#include "tools/iccgen/IccGen.h"

namespace iccgen {

// `linearRgb` is the ERIMM input in 0..1; `lab` its colour, changed in place.
void ApplyLook(LookOperator look, const double linearRgb[3], cmsCIELab* lab);

}  // namespace iccgen
