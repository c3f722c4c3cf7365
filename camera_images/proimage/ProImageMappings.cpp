// Mappings between parameter values and attribute values, the balance triple of a parameter
// set, white-point ranges, and the image's capability answers.
#include <algorithm>

#include "camera_images/proimage/ProImage.h"

namespace PictavelCore {
namespace {

// Stored balance triples in memory order: lighting 0, 2, 1, 3, custom, automatic.
constexpr int32_t kStoredIndexOfLighting[4] = {0, 2, 1, 3};
constexpr int32_t kCustomTriple = 4;
constexpr int32_t kAutomaticTriple = 5;

}  // namespace

int32_t ProImage::LightingFromAttribute(int32_t value) { return value >= 1 && value <= 3 ? value : 0; }

int32_t ProImage::SettingToAttribute(int32_t v) const {
    const bool f5 = settingValues56Offered_;
    const bool f0 = settingValue0Offered_;
    switch (v) {
        case 0: return f5 && !f0 ? 4 : 0;
        case 1: return !f5 || f0 ? 1 : 4;
        case 2: return f5 ? 4 : 2;
        case 3: return f5 ? 5 : 3;
        case 4: case 5: case 6: return v;
        case 7: return f5 ? 7 : 1;
        default: return 0;
    }
}

int32_t ProImage::QuantizePercentB(const ImageProcessParam& p) {
    const int32_t s = p.settingValue;
    if (s != 4 && s != 5 && s != 7) return p.percentB;
    return PercentFromStep(s, StepFromPercent(s, p.percentB));
}

const Image::Triple16& ProImage::StoredBalance(int32_t which) const { return storedBalances_[size_t(which)]; }

Image::Triple16 ProImage::GetBalanceTriple(const ImageProcessParam& p) const {
    int32_t mode = p.balanceMode;
    if (mode < 4) {
        if (p.lightingChoice < 0 || p.lightingChoice > 3) return Triple16{};
        mode = p.lightingChoice;
    }
    switch (mode) {
        case 0: case 1: case 2: case 3: return StoredBalance(kStoredIndexOfLighting[mode]);
        case 4: return StoredBalance(kCustomTriple);
        case 5: return StoredBalance(kAutomaticTriple);
        case 6: return p.clickBalance;
        default: return Triple16{};
    }
}

// Type 6 (the click balance) ranges around the camera's own temperature when its stored value
// is 0. Worked in signed arithmetic, so a low temperature never wraps to a high one.
void ProImage::GetWhitePointRange(int16_t type, uint16_t& low, uint16_t& value, uint16_t& high) {
    const WhitePointRange& range = whitePointRanges_[type >= 1 && type <= 6 ? size_t(type) : 0];
    low = range.low;
    value = range.value;
    high = range.high;
    if (type != 6 || value != 0) return;
    const int32_t temperature = static_cast<uint16_t>(cameraTemperature_[0][1]);
    value = static_cast<uint16_t>(temperature);
    if (low == 0 || low >= value) low = static_cast<uint16_t>(std::max(0, temperature - 2000));
    if (high == 0 || high <= value) high = static_cast<uint16_t>(std::min(0xFFFF, temperature + 2000));
}

bool ProImage::IsBalanceTypeAvailable(int32_t type) {
    if (type == 4) return IsCustomBalanceAvailable();
    if (type == 6) return IsClickBalanceAvailable();
    return true;
}

bool ProImage::IsColor() { return colorImage_; }
bool ProImage::IsColorImage() { return IsColor(); }
bool ProImage::HasAuxFlag() { return auxFlag_; }
bool ProImage::CanSharpen() { return true; }
bool ProImage::HasRealSetting() { return true; }
bool ProImage::SupportsLightingFour() { return true; }
bool ProImage::SupportsOptionA() { return true; }
bool ProImage::SupportsOptionB() { return true; }
bool ProImage::SupportsOptionC() { return true; }

}  // namespace PictavelCore
