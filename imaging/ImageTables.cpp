// The image's fixed rules: preview scale, level checks, sharpening triples, the fixed look
// profiles by code and the colour-space profile.
#include <algorithm>

#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/Image.h"

namespace PictavelCore {

namespace {

// Previews are drawn 156 pixels on their longer side at most, in steps of these scales.
constexpr int32_t kPreviewSide = 156;

double Round(double value) { return ImageProcessParam::RoundLevel(value); }

// 28, 29 (first level), 30, 31 (second) or 32, 33 (third) when it lies outside the limits.
int32_t OutsideLimits(const double levels[3], double low, double high) {
    for (int32_t i = 0; i < 3; ++i) {
        if (levels[i] < low) return 28 + 2 * i;
        if (levels[i] > high) return 29 + 2 * i;
    }
    return 0;
}

FixedProfile LookForCode(int32_t code, bool colorImage) {
    if (!colorImage) return code == 1 || code == 3 ? FixedProfile::kPortraitGrayscale : FixedProfile::kProductGrayscale;
    switch (code) {
        case 1:
            return FixedProfile::kPortraitLook;
        case 2:
            return FixedProfile::kProductLookReduced;
        case 3:
            return FixedProfile::kPortraitLookReduced;
        case 4:
            return FixedProfile::kProductGrayscale;
        case 5:
            return FixedProfile::kPortraitGrayscale;
        case 6:
            return FixedProfile::kWeddingLook;
        case 7:
            return FixedProfile::kEventLook;
        default:
            return FixedProfile::kProductLook;
    }
}

}  // namespace

void Image::ComputeScale(int32_t width, int32_t height) {
    if (width <= kPreviewSide && height <= kPreviewSide) {
        scale_ = 1.0f;
        return;
    }
    const float s = float(kPreviewSide) / float(std::max(width, height));
    if (s >= 0.7) {
        scale_ = 1.0f;
    } else if (s >= 0.45) {
        scale_ = 0.5f;
    } else if (s >= 0.38) {
        scale_ = 0.4f;
    } else if (s >= 0.2) {
        scale_ = 0.25f;
    } else {
        scale_ = 0.125f;
    }
}

int32_t Image::CheckLevels(float first, float second, float third) {
    const double levels[3] = {Round(first), Round(second), Round(third)};
    const Triple32 limits = GetLevelLimits();
    if (const int32_t outside = OutsideLimits(levels, Round(limits[0]), Round(limits[2]))) return outside;
    if (levels[0] > levels[1] || levels[1] > levels[2]) return 27;
    const double gap = GetLevelGap();
    if (Round(levels[1] - levels[0]) < gap || Round(levels[2] - levels[1]) < gap) return 26;
    return 0;
}

std::string Image::GetLookNameForCode(int32_t code) const {
    const std::string& name = FixedProfileNames::Name(LookForCode(code, colorImage_));
    return name.empty() ? FixedProfileNames::Name(FixedProfile::kProductLook) : name;
}

Image::Triple32 Image::ValidateSettingTriple(const Triple32& triple, const Triple32& fallback) {
    const bool valid =
        triple[0] >= 0 && triple[0] <= 20 && triple[1] >= 0 && triple[1] <= 100 && triple[2] >= 0 && triple[2] <= 255;
    return valid ? triple : fallback;
}

void Image::GetColorSpaceProfile(OrxRef<ColorProfile>& profile) {
    ColorEngine* engine = ColorEngine::Get(0, 1);
    profile = engine ? engine->GetProfile(colorSpaceName_) : OrxRef<ColorProfile>();
}

}  // namespace PictavelCore
