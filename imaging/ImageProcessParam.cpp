#include "imaging/ImageProcessParam.h"

#include <cmath>

#include "imaging/GrayscaleLooks.h"

namespace PictavelCore {

namespace {

bool IsPercentage(int32_t value) { return value >= 0 && value <= 100; }

bool InLightingRange(int32_t choice) { return choice >= 0 && choice < ImageProcessParam::kLightingChoices; }

}  // namespace

void ImageProcessParam::SetPercentA(int32_t value) {
    if (IsPercentage(value)) percentA = value;
}

void ImageProcessParam::SetPercentB(int32_t value) {
    if (IsPercentage(value)) percentB = value;
}

void ImageProcessParam::SetPercentC(int32_t value) {
    if (IsPercentage(value)) percentC = value;
}

void ImageProcessParam::SetLookName(const std::string& name) {
    colorMode = IsGrayscaleLookName(name) ? 2 : 0;
    lookName = name;
}

void ImageProcessParam::SetBalance(int16_t a, int16_t b, int16_t c) {
    clickBalance = {a, b, c};
    if (a == 0 && b != 0 && c == 0) whitePoint = static_cast<uint16_t>(b);
}

ImageProcessParam::Triple ImageProcessParam::LightingTripleAt(int32_t choice) const {
    return InLightingRange(choice) ? lightingBalances[size_t(choice)] : Triple{};
}

// In double, without a conversion to an integer, so that any stored value (1e30 from a
// hand-edited text) rounds without overflow; where the integer form was defined the results
// are the same.
double ImageProcessParam::RoundLevel(double value) {
    if (value == 0.0) return 0.0;
    return std::floor(value * 10.0 + 0.5) / 10.0;
}

// Switching the levels on or off is no change while the levels equal the reference levels.
bool ImageProcessParam::LevelsCompareEqual(const ImageProcessParam& other) const {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levelsOn != other.levelsOn && RoundLevel(levels[i]) != RoundLevel(referenceLevels[i])) return false;
        if (RoundLevel(levels[i]) != RoundLevel(other.levels[i])) return false;
    }
    return comparisonValue == other.comparisonValue;
}

bool ImageProcessParam::SameLook(const ImageProcessParam& other) const {
    return lightingUsed == other.lightingUsed && lightingChoice == other.lightingChoice && lookName == other.lookName &&
           colorMode == other.colorMode && rotation == other.rotation && balanceMode == other.balanceMode;
}

// The three balances and the lighting balance at this set's lighting choice.
bool ImageProcessParam::SameBalances(const ImageProcessParam& other) const {
    return autoBalance == other.autoBalance && clickBalance == other.clickBalance &&
           customBalance == other.customBalance &&
           LightingTripleAt(lightingChoice) == other.LightingTripleAt(lightingChoice);
}

bool ImageProcessParam::IsSameRendering(const ImageProcessParam& other) const {
    return sharpenMode == other.sharpenMode && sharpenA == other.sharpenA && sharpenB == other.sharpenB &&
           sharpenC == other.sharpenC && settingValue == other.settingValue && percentA == other.percentA &&
           percentB == other.percentB && percentC == other.percentC && realSetting == other.realSetting &&
           SameLook(other) && SameBalances(other) && profileText == other.profileText &&
           outputProfileChoice == other.outputProfileChoice && outputProfileName == other.outputProfileName &&
           whitePoint == other.whitePoint && LevelsCompareEqual(other) && lastValue == other.lastValue &&
           crop == other.crop;
}

bool ImageProcessParam::operator==(const ImageProcessParam& other) const {
    return realSetting == other.realSetting && SameLook(other) && SameBalances(other) &&
           profileText == other.profileText && crop == other.crop && whitePoint == other.whitePoint &&
           LevelsCompareEqual(other) && lastValue == other.lastValue;
}

}  // namespace PictavelCore
