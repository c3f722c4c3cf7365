#pragma once
// The CIELab (D50) of one sRGB pixel, as lcms2 converts it.
#include <lcms2.h>

#include <array>

namespace testsupport {

// `pixel` in lcms2's `format` (TYPE_RGB_16, TYPE_RGB_DBL in 0..1, ...).
inline std::array<double, 3> SrgbLab(const void* pixel, cmsUInt32Number format) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, format, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCIELab out{};
    cmsDoTransform(transform, pixel, &out, 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return {out.L, out.a, out.b};
}

}  // namespace testsupport
