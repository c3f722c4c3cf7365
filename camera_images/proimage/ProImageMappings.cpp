// Mappings between parameter values and attribute values, the steps of percentage B, the
// balance triple of a parameter set, white-point ranges, and the image's capability answers.
#include <algorithm>
#include <cmath>
#include <limits>

#include "camera_images/proimage/ProImage.h"

#include "camera_images/proimage/ProImageShared.h"

namespace PictavelCore {
namespace {

// Stored balance triples in memory order: lighting 0, 2, 1, 3, custom, automatic.
constexpr size_t kStoredIndex[6] = {0, 2, 1, 3, 4, 5};

bool IsProBody(int32_t modelCode) { return modelCode >= 2048 && modelCode <= 2050; }

// The body's step for a percentage when the setting value has steps; (4, 17) is 1, (4, 18) 2.
int32_t StepOfFour(int32_t p) {
    if (p >= 0 && p <= 17) return 1;
    if (p <= 50) return 2;
    if (p <= 83) return 3;
    if (p <= 100) return 4;
    return 1;
}

int32_t StepOfFive(int32_t p) {
    if (p >= 0 && p <= 9) return 1;
    if (p < 20) return 2;
    if (p < 30) return 3;
    if (p < 40) return 4;
    if (p < 50) return 5;
    if (p <= 61) return 6;
    if (p <= 71) return 7;
    if (p <= 80) return 8;
    if (p <= 90) return 9;
    if (p <= 100) return 10;
    return 1;
}

int32_t StepOfSeven(int32_t p) {
    if (p >= 0 && p <= 24) return 2;
    return p < 75 ? 4 : 6;
}

}  // namespace

int32_t ProImage::LightingFromAttribute(int32_t value) { return value >= 1 && value <= 3 ? value : 0; }

int32_t ProImage::SettingFromAttribute(int32_t v) const {
    const bool f5 = settingValues56Offered_;
    const bool f0 = settingValue0Offered_;
    switch (v) {
        case 0:
            return f5 && !f0 ? 4 : 0;
        case 1:
            return f5 ? 7 : 1;
        case 2:
            return f5 ? 4 : 2;
        case 3:
            return f5 ? 5 : 3;
        case 4:
        case 5:
        case 6:
        case 7:
            return v;
        default:
            return 0;
    }
}

int32_t ProImage::SettingToAttribute(int32_t v) const {
    const bool f5 = settingValues56Offered_;
    const bool f0 = settingValue0Offered_;
    switch (v) {
        case 0:
            return f5 && !f0 ? 4 : 0;
        case 1:
            return !f5 || f0 ? 1 : 4;
        case 2:
            return f5 ? 4 : 2;
        case 3:
            return f5 ? 5 : 3;
        case 4:
        case 5:
        case 6:
            return v;
        case 7:
            return f5 ? 7 : 1;
        default:
            return 0;
    }
}

int32_t ProImage::FixSettingValue(int32_t value) {
    if (std::find(settingValues_.begin(), settingValues_.end(), value) != settingValues_.end()) return value;
    if (modelFamilyCode_ == kModelMonochromeTLXD2) return 0;
    return IsProBody(modelFamilyCode_) ? 4 : 1;
}

int32_t ProImage::StepFromPercent(int32_t settingValue, int32_t percent) {
    switch (settingValue) {
        case 4:
            return StepOfFour(percent);
        case 5:
            return StepOfFive(percent);
        case 7:
            return StepOfSeven(percent);
        default:
            return 1;
    }
}

int32_t ProImage::PercentFromStep(int32_t settingValue, int32_t step) {
    constexpr int32_t kOther = 5;
    switch (settingValue) {
        case 4: {
            constexpr int32_t kPercents[] = {0, 34, 66, 100};
            return step >= 1 && step <= 4 ? kPercents[step - 1] : kOther;
        }
        case 5: {
            constexpr int32_t kPercents[] = {15, 25, 35, 45, 55, 67, 75, 85, 95};
            return step >= 2 && step <= 10 ? kPercents[step - 2] : kOther;
        }
        case 7:
            return step >= 1 && step <= 6 ? (step - 1) / 2 * 50 : kOther;
        default:
            return kOther;
    }
}

void ProImage::GetPercentBSteps(int32_t settingValue, int32_t& first, int32_t& last) {
    switch (settingValue) {
        case 4:
            first = 1, last = 4;
            break;
        case 5:
            first = 1, last = 10;
            break;
        case 7:
            first = 2, last = 6;
            break;
        default:
            first = 1, last = 100;
            break;
    }
}

int32_t ProImage::QuantizePercentB(const ImageProcessParam& p) {
    const int32_t s = p.settingValue;
    if (s != 4 && s != 5 && s != 7) return p.percentB;
    return PercentFromStep(s, StepFromPercent(s, p.percentB));
}

const Image::Triple16& ProImage::StoredBalance(int32_t which) const { return storedBalances_[kStoredIndex[which]]; }
Image::Triple16& ProImage::StoredBalance(int32_t which) { return storedBalances_[kStoredIndex[which]]; }

Image::Triple16 ProImage::GetBalanceTriple(const ImageProcessParam& p) const {
    int32_t mode = p.balanceMode;
    if (mode < 4) {
        if (p.lightingChoice < 0 || p.lightingChoice > 3) return Triple16{};
        mode = p.lightingChoice;
    }
    switch (mode) {
        case 0:
        case 1:
        case 2:
        case 3:
        case kCustomTriple:
        case kAutomaticTriple:
            return StoredBalance(mode);
        case 6:
            return p.clickBalance;
        default:
            return Triple16{};
    }
}

// A preset the camera never filled in reads as all 0 or all 1.
bool ProImage::IsPresetBalanceUsable(const ImageProcessParam& p) const {
    if (p.balanceMode < 0 || p.balanceMode > 3) return true;
    const Triple16& preset = StoredBalance(p.balanceMode);
    const auto all = [&preset](int16_t v) {
        return std::all_of(preset.begin(), preset.end(), [v](int16_t e) { return e == v; });
    };
    return !all(0) && !all(1);
}

int32_t ProImage::WholeDegrees(float rotation) {
    if (!(rotation > float(std::numeric_limits<int32_t>::min()) &&
          rotation < float(std::numeric_limits<int32_t>::max())))
        return 0;
    return static_cast<int32_t>(rotation);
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
