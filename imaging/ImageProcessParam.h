#pragma once
// Every choice with which one image is rendered: sharpening, look, lighting and balance, white
// point, rotation, crop, output profile and levels. A value type, copied freely; stored as a
// 42-line text (operator<< and operator>>).
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "foundation/PTRect.h"

namespace PictavelCore {

class ImageProcessParam {
public:
    using Triple = std::array<int16_t, 3>;
    using Levels = std::array<float, 3>;
    static constexpr int32_t kLightingChoices = 7;  // 0..6
    static constexpr int32_t kTextVersion = 3;

    // Why an image cannot render a set (Image::ValidateProcessParam answers 0 or one of them).
    // The checks of an image may throw them by value; codes 26 to 33 are those of
    // Image::CheckLevels.
    enum ValidationCodes : int32_t {
        kAcceptable = 0,
        kAutoBalanceNotOffered = 1,
        kLightingFourNotOffered = 2,
        kBalanceMissing = 4,
        kLightingNotOffered = 5,
        kAutoLightingWithClickBalance = 6,
        kSharpeningNotOffered = 8,
        kSettingValueNotOffered = 9,
        kRealSettingNotOffered = 10,
        kRealSettingOutOfRange = 11,
        kAngleNotWhole = 12,
        kAngleNotRightAngle = 13,
        kRectOutsideImage = 14,
        kLookNotOffered = 16,
        kClickBalanceOfAnotherCamera = 17,
        kBalanceModeNotUsable = 18,
        kNoLightingOnColourImage = 19,
        kWhitePointNotOffered = 20,
        kNotValidated = 21,
        kLightingBalanceNotOffered = 22,
        kLightingBalanceOutOfRange = 23,
        kLevelsNotOffered = 24,
        kLastValueOutOfRange = 34,
        kLastValueNotOffered = 35,
    };

    ImageProcessParam() = default;
    ImageProcessParam(const ImageProcessParam&) = default;
    ImageProcessParam& operator=(const ImageProcessParam&) = default;
    virtual ~ImageProcessParam() = default;

    virtual float GetFloatSetting() const { return realSetting; }
    virtual uint16_t GetWhitePoint() const { return whitePoint; }

    std::string GetLookName() const { return lookName; }
    PTRect GetCropRect() const { return crop; }

    void SetValueA(int32_t value) { settingValue = value; }
    // Values outside 0..100 are ignored.
    void SetPercentA(int32_t value);
    void SetPercentB(int32_t value);
    void SetPercentC(int32_t value);
    // Also sets the colour mode: 2 (grayscale) for one of the colour engine's grayscale looks,
    // else 0, so a linear mode gives way to any colour look.
    void SetLookName(const std::string& name);
    // The click balance; (0, b, 0) also makes b the white point.
    void SetBalance(int16_t a, int16_t b, int16_t c);

    // The lighting balance at the lighting choice; all zero for a choice outside 0..6.
    Triple LightingTripleAt(int32_t choice) const;

    // Everything that affects rendering is the same, the crop included.
    bool IsSameRendering(const ImageProcessParam& other) const;
    // The narrower comparison the user interface asks: ignores the sharpening values, the
    // image settings and percentages, and the output profile.
    bool operator==(const ImageProcessParam& other) const;

    // Rounding of the level comparison: one decimal place, 0 stays 0.
    static double RoundLevel(double value);

    int32_t sharpenMode = 1;
    int32_t sharpenA = 67;
    int32_t sharpenB = 0;
    int32_t sharpenC = 0;
    int32_t settingValue = 0;
    int32_t percentA = 0;
    int32_t percentB = 0;
    int32_t percentC = 0;
    float realSetting = 0.0f;
    // 0 daylight, 1 tungsten, 2 fluorescent, 3 flash, 4 and 5 further lightings, 6 none.
    int32_t lightingUsed = 0;
    // The lighting shown to the user; index into lightingBalances.
    int32_t lightingChoice = 0;
    std::string lookName;
    // 0 colour, 1 linear, 2 grayscale.
    int32_t colorMode = 0;
    float rotation = 0.0f;
    // 0..3 preset, 4 custom, 5 auto, 6 click, 7 not adjustable.
    int32_t balanceMode = 0;
    uint16_t whitePoint = 0;
    Triple autoBalance{};
    Triple clickBalance{};
    Triple customBalance{};
    std::array<Triple, kLightingChoices> lightingBalances{};
    PTRect crop;
    std::string profileText;
    // 1: the standard output profile; anything else: outputProfileName.
    int32_t outputProfileChoice = 0;
    std::string outputProfileName;
    Levels levels{};
    Levels referenceLevels{};
    bool levelsOn = false;
    int32_t comparisonValue = 0;
    int32_t lastValue = -1;

private:
    bool LevelsCompareEqual(const ImageProcessParam& other) const;
    bool SameLook(const ImageProcessParam& other) const;
    bool SameBalances(const ImageProcessParam& other) const;
};

// The text form, written and read in the "C" locale whatever the stream's locale: one value
// per line, floats with six significant digits. Reading throws 1402 for a version below 3;
// a malformed value leaves the stream failed and the members from there on unchanged.
std::ostream& operator<<(std::ostream& out, const ImageProcessParam& param);
std::istream& operator>>(std::istream& in, ImageProcessParam& param);

}  // namespace PictavelCore
