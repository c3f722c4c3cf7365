#include "ui/pages/CapturePreviewRules.h"

#include <sstream>

#include "foundation/EndedError.h"
#include "imaging/Image.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

namespace {

constexpr int kKelvin = 60076;
constexpr int kCopying = 59911;
constexpr int kColon = 59912;
constexpr int kDone = 59913;
constexpr int kTo = 59914;

bool AllZero(const PictavelCore::ImageProcessParam::Triple& triple) {
    for (auto value : triple)
        if (value != 0) return false;
    return true;
}

bool UsableSavedParam(const PictavelCore::ImageProcessParam& param) {
    const float r = param.rotation;
    const bool rightAngle = r == 0.0f || r == 90.0f || r == 180.0f || r == 270.0f;
    return rightAngle && param.balanceMode >= 0 && param.balanceMode <= 6 && param.lightingUsed >= 0 &&
           param.lightingUsed <= 5 && !param.lookName.empty();
}

}  // namespace

bool ParseSavedProcessing(std::string& text, PictavelCore::ImageProcessParam& param) {
    if (text.empty()) return false;
    try {
        std::istringstream in(text);
        in >> param;
        // A text that stops being readable part of the way leaves later members unread.
        if (in.fail()) return false;
        return UsableSavedParam(param);
    } catch (...) {
        PictavelCore::LogEndedError("ParseSavedProcessing", "the saved parameters are forgotten");
        text.clear();
        return false;
    }
}

std::string SavedProcessingText(const PictavelCore::ImageProcessParam& param) {
    std::ostringstream out;
    out << param;
    return out.str();
}

int32_t CaptureSaveModeFor(int32_t saveImagesMode) {
    switch (saveImagesMode) {
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 1;
    }
}

int32_t SaveImagesModeFor(int32_t captureSaveMode) {
    switch (captureSaveMode) {
        case 2:
            return 1;
        case 3:
            return 2;
        default:
            return 0;
    }
}

std::string CaptureProgressText(const std::string& captureName, const std::string& renamedTo, int32_t percent) {
    std::string text = LoadUIString(kCopying) + captureName;
    if (!renamedTo.empty()) text += LoadUIString(kTo) + renamedTo;
    return text + LoadUIString(kColon) + FormatText("%i", percent) + LoadUIString(kDone);
}

int ClickBalanceErrorMessage(int32_t code) {
    switch (code) {
        case 1719:
            return 60077;
        case 1732:
            return 60079;
        default:
            return 60078;
    }
}

std::string WhitePointText(int32_t kelvin) { return FormatText("%4d", kelvin) + LoadUIString(kKelvin); }

int32_t WhitePointRangeType(const PictavelCore::ImageProcessParam& param) {
    const int32_t mode = param.balanceMode;
    if (mode >= 4 && mode <= 6) return mode;
    if (mode < 4 && param.lightingUsed >= 0 && param.lightingUsed <= 3) return param.lightingUsed;
    return mode;
}

void ClampWhitePoint(PictavelCore::Image& image, PictavelCore::ImageProcessParam& param) {
    if (!image.HasWhitePoint() || !image.IsBalanceTypeAvailable(param.balanceMode)) return;
    uint16_t low = 0, value = 0, high = 0;
    image.GetWhitePointRange(int16_t(WhitePointRangeType(param)), low, value, high);
    if (param.whitePoint < low) param.whitePoint = low;
    if (param.whitePoint > high) param.whitePoint = high;
}

float RotatedLeft(float degrees) {
    float turned = degrees - 90.0f;
    if (turned < 0.0f) turned += 360.0f;
    return turned;
}

float RotatedRight(float degrees) {
    float turned = degrees + 90.0f;
    if (turned >= 360.0f) turned -= 360.0f;
    return turned;
}

BalanceChoices BalanceChoicesFor(const PictavelCore::ImageProcessParam& param) {
    BalanceChoices choices;
    const int32_t mode = param.balanceMode;
    if (mode == 7) return choices;
    choices.enabled = true;
    choices.selectable = {true, mode == 6 || !AllZero(param.clickBalance), mode == 4 || !AllZero(param.customBalance),
                          mode == 5 || !AllZero(param.autoBalance)};
    if (mode == 6)
        choices.selection = 1;
    else if (mode == 4)
        choices.selection = 2;
    else if (mode == 5)
        choices.selection = 3;
    return choices;
}

}  // namespace TethrixUi
