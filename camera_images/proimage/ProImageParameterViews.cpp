// The parameter views of the image, its lists and ranges, the checks of a parameter set, and
// the mapping of crops through rotation.
#include <algorithm>
#include <cmath>
#include <utility>

#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/ProImageShared.h"
#include "camera_images/proimage/RoundToDecimals.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/QuarterTurn.h"

namespace PictavelCore {
namespace {

using Code = ImageProcessParam::ValidationCodes;

// The checks stop at the first reason they find.
void RejectIf(bool condition, Code code) {
    if (condition) throw code;
}

bool IsZero(const ImageProcessParam::Triple& t) { return t == ImageProcessParam::Triple{}; }

}  // namespace

// --- views ---------------------------------------------------------------------------------

ImageProcessParam ProImage::GetCameraProcessParam() {
    const ImageProcessParam& k = atCaptureParam_;
    ImageProcessParam p = param_;
    p.sharpenMode = k.sharpenMode;
    p.sharpenA = k.sharpenA;
    p.sharpenB = k.sharpenB;
    p.sharpenC = k.sharpenC;
    p.realSetting = k.GetFloatSetting();
    p.lightingUsed = k.lightingUsed;
    p.lightingChoice = k.lightingChoice;
    p.balanceMode = k.balanceMode;
    p.whitePoint = k.GetWhitePoint();
    if (atCaptureRotationRead_) p.rotation = k.rotation;
    if (atCaptureCropRead_) p.crop = k.crop;
    if (flags_[1]) p.SetLookName(k.lookName);
    if (settingValues56Offered_) {
        p.SetValueA(k.settingValue);
        p.SetPercentA(k.percentA);
        p.SetPercentB(QuantizePercentB(k));
        p.SetPercentC(k.percentC);
    }
    ClampWhitePoint(p);
    p.levels = MatchedLevels(captureLevels_, p.referenceLevels);
    p.levelsOn = false;
    if (k.lightingChoice >= 0 && k.lightingChoice < ImageProcessParam::kLightingChoices)
        p.lightingBalances[size_t(k.lightingChoice)] = k.lightingBalances[size_t(k.lightingChoice)];
    p.lastValue = k.lastValue;
    return p;
}

ImageProcessParam ProImage::GetAutoProcessParam() {
    const ImageProcessParam& a = autoParam_;
    ImageProcessParam p = param_;
    p.lightingUsed = a.lightingUsed;
    p.lightingChoice = a.lightingChoice;
    p.balanceMode = a.balanceMode;
    p.autoBalance = a.autoBalance;
    p.realSetting = a.realSetting;
    p.whitePoint = a.whitePoint;
    p.lastValue = a.lastValue;
    ClampWhitePoint(p);
    return p;
}

ImageProcessParam ProImage::GetCustomProcessParam() {
    const ImageProcessParam& c = customParam_;
    ImageProcessParam p = param_;
    p.lightingUsed = p.lightingChoice = c.lightingChoice;
    p.customBalance = c.customBalance;
    p.balanceMode = 4;
    p.whitePoint = c.whitePoint;
    return p;
}

bool ProImage::SetProcessParam(const ImageProcessParam& param) {
    if (param.IsSameRendering(param_)) return true;
    param_ = param;
    modified_ = true;
    if (param.lightingUsed >= 0 && param.lightingUsed <= 3) param_.lightingChoice = param.lightingUsed;
    NotifyImageChange(kProcessParamChanged);
    return true;
}

// --- lists and ranges ----------------------------------------------------------------------

std::vector<int32_t> ProImage::GetSettingValues() { return settingValues_; }
std::vector<int32_t> ProImage::GetPercentBValues() { return percentBValues_; }
std::vector<int32_t> ProImage::GetPercentBAltValues() { return percentBAltValues_; }
std::vector<int32_t> ProImage::GetPercentCValues() { return percentCValues_; }
std::vector<int32_t> ProImage::GetAvailableLightings() { return lightings_; }
std::vector<int32_t> ProImage::GetBalanceModes() { return balanceModes_; }
std::vector<int32_t> ProImage::GetColorModes() {
    return IsColor() ? std::vector<int32_t>{2, 0, 1} : std::vector<int32_t>{2, 1};
}
std::vector<int32_t> ProImage::GetOutputIntents() { return {0, 1}; }

// The engine's looks (its grayscale looks for a monochrome image), with the image's private
// look among them.
std::vector<std::string> ProImage::GetLookNames() {
    ColorEngine* engine = ColorEngine::Get(0, 1);
    std::vector<std::string> names;
    if (engine) names = Contains(GetColorModes(), 0) ? engine->GetLookNames() : engine->GetGrayscaleLookNames();
    if (!ownLookProfiles_[0]) return names;
    names.push_back(ownLookName_);
    std::sort(names.begin(), names.end(), ColorEngine::NameLessNoCase);
    return names;
}

void ProImage::GetPercentARange(int32_t& low, int32_t& high) {
    low = 0;
    high = 100;
}

void ProImage::GetExposureRange(float& low, float& high) {
    low = exposureMin_;
    high = exposureMax_;
}

void ProImage::GetLastValueRange(int32_t& low, int32_t& high) {
    low = lastValueLow_;
    high = lastValueHigh_;
}

bool ProImage::HasSeveralExposureEntries() {
    const auto info = Attributes().GetInfo(1901);
    return info && info->count >= 2;
}

// --- checks --------------------------------------------------------------------------------

int32_t ProImage::ValidateProcessParam(const ImageProcessParam& p) {
    try {
        CheckBalanceOf(p);
        CheckSettingsOf(p);
        CheckLookOf(p);
        return ImageProcessParam::kAcceptable;
    } catch (Code code) {
        return code;
    } catch (...) {
        return ImageProcessParam::kNotValidated;
    }
}

void ProImage::CheckBalanceOf(const ImageProcessParam& p) {
    const bool colour = IsColor();
    const bool foreignClick = p.balanceMode == 6 && p.profileText != serialNumber_;
    RejectIf(foreignClick, ImageProcessParam::kClickBalanceOfAnotherCamera);
    RejectIf(colour && p.lightingUsed == 5 && !Contains(balanceModes_, 5), ImageProcessParam::kAutoBalanceNotOffered);
    RejectIf(p.lightingUsed == 4 && !SupportsLightingFour(), ImageProcessParam::kLightingFourNotOffered);
    const bool presetMode = p.balanceMode >= 0 && p.balanceMode <= 3;
    RejectIf((p.balanceMode == 7 && colour) || (presetMode && !IsPresetBalanceUsable(p)),
             ImageProcessParam::kBalanceModeNotUsable);
    if (colour) {
        const bool missing = (p.balanceMode == 4 && IsZero(p.customBalance)) ||
                             (p.balanceMode == 5 && IsZero(p.autoBalance)) ||
                             (p.balanceMode == 6 && IsZero(p.clickBalance));
        RejectIf(missing && foreignClick, ImageProcessParam::kClickBalanceOfAnotherCamera);
        RejectIf(missing, ImageProcessParam::kBalanceMissing);
    }
    RejectIf(colour && p.lightingUsed != 6 && !Contains(lightings_, p.lightingUsed),
             ImageProcessParam::kLightingNotOffered);
    RejectIf(p.lightingUsed == 6 && colour, ImageProcessParam::kNoLightingOnColourImage);
    RejectIf(p.lightingUsed == 5 && p.balanceMode == 6, ImageProcessParam::kAutoLightingWithClickBalance);
}

void ProImage::CheckSettingsOf(const ImageProcessParam& p) {
    RejectIf(p.sharpenMode != 0 && !CanSharpen(), ImageProcessParam::kSharpeningNotOffered);
    RejectIf(!settingValues_.empty() && !Contains(settingValues_, p.settingValue),
             ImageProcessParam::kSettingValueNotOffered);
    RejectIf(p.realSetting != 0.0f && !HasRealSetting(), ImageProcessParam::kRealSettingNotOffered);
    RejectIf(!(exposureMin_ <= p.realSetting && p.realSetting <= exposureMax_),
             ImageProcessParam::kRealSettingOutOfRange);
    const bool anyLevel =
        std::any_of(p.levels.begin(), p.levels.end(), [](float v) { return RoundToDecimals(v, 1) != 0.0f; });
    RejectIf(anyLevel && !HasLevelLimits(), ImageProcessParam::kLevelsNotOffered);
    // A body without levels has no limits to hold them to; 24 above already refuses any level.
    if (!HasLevelLimits()) return;
    if (const int32_t levels = CheckLevels(p.levels[0], p.levels[1], p.levels[2])) throw static_cast<Code>(levels);
}

void ProImage::CheckLookOf(const ImageProcessParam& p) {
    const bool byTemperature = temperatureBody_ && IsBalanceTypeAvailable(p.balanceMode);
    RejectIf(!byTemperature && !temperatureBody_ && p.whitePoint != 0, ImageProcessParam::kWhitePointNotOffered);
    if (p.lookName != FixedProfileNames::EmptyProfileName()) {
        const std::vector<std::string> looks = GetLookNames();
        RejectIf(std::find(looks.begin(), looks.end(), p.lookName) == looks.end(), ImageProcessParam::kLookNotOffered);
    }
    const ImageProcessParam::Triple lighting = p.LightingTripleAt(p.lightingChoice);
    if (HasLightingTriples()) {
        int16_t low = 0, middle = 0, high = 0;
        GetLightingTripleRange(low, middle, high);
        const bool outside =
            std::any_of(lighting.begin(), lighting.end(), [&](int16_t v) { return v < low || v > high; });
        RejectIf(outside, ImageProcessParam::kLightingBalanceOutOfRange);
    } else {
        RejectIf(!IsZero(lighting), ImageProcessParam::kLightingBalanceNotOffered);
    }
    PTRect mapped;
    if (const int32_t crop = MapRectForRotation(p.crop, p.rotation, mapped, 0.0f)) throw static_cast<Code>(crop);
    if (HasLastValue()) {
        int32_t low = 0, high = 0;
        GetLastValueRange(low, high);
        RejectIf(p.lastValue < low || p.lastValue > high, ImageProcessParam::kLastValueOutOfRange);
    } else {
        RejectIf(p.lastValue != -1, ImageProcessParam::kLastValueNotOffered);
    }
}

// --- crops through rotation ----------------------------------------------------------------

int32_t ProImage::MapRectForRotation(const PTRect& in, float fromAngle, PTRect& out, float toAngle) {
    out = PTRect();
    if (!(std::trunc(fromAngle) == fromAngle)) return ImageProcessParam::kAngleNotWhole;
    if (!QuarterTurn::Is(fromAngle)) return ImageProcessParam::kAngleNotRightAngle;
    int64_t width = imageRect_.Width();
    int64_t height = imageRect_.Height();
    if (QuarterTurn::Sideways(toAngle)) std::swap(width, height);
    // Any rectangle of the frame maps, however narrow and wherever it lies: one that begins
    // near the right or bottom edge of one view lies near the left or top edge of another.
    const bool inside = 0 <= in.left && in.left <= in.right && in.right < width && 0 <= in.top && in.top <= in.bottom &&
                        in.bottom < height;
    if (!inside) return ImageProcessParam::kRectOutsideImage;
    out = QuarterTurn::Turn(in, width, height, fromAngle);
    return ImageProcessParam::kAcceptable;
}

}  // namespace PictavelCore
