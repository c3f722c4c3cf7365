#pragma once
// The Capture Preview page's decisions that need no window: the saved processing parameters
// (profile item 14), the save mode handed to the capture manager, the texts of progress and
// the white point, the tool rotation, and what the Balance combo offers.
#include <array>
#include <cstdint>
#include <string>

#include "imaging/ImageProcessParam.h"

namespace PictavelCore {
class Image;
}

namespace TethrixUi {

// The balance mode of a balance taken from a click on the preview.
inline constexpr int32_t kClickBalanceMode = 6;

// Reads item 14's text into `param`. True only when the text parsed completely and holds a
// rotation of 0, 90, 180 or 270, a balance mode 0..6, a lighting 0..5 and a look name; a
// text that cannot be read is emptied.
bool ParseSavedProcessing(std::string& text, PictavelCore::ImageProcessParam& param);
// Item 14's text of `param`, whatever its length.
std::string SavedProcessingText(const PictavelCore::ImageProcessParam& param);

// The capture manager's save mode for the save-images mode: automatic (1) saves at once (2),
// manual (2) waits for Save (3), anything else keeps the pictures on the card (1).
int32_t CaptureSaveModeFor(int32_t saveImagesMode);
// The save-images mode a capture manager's save mode is shown as: the other way round.
int32_t SaveImagesModeFor(int32_t captureSaveMode);

// "Copying <name>[ to <new name>]: <percent>% done..."
std::string CaptureProgressText(const std::string& captureName, const std::string& renamedTo, int32_t percent);
// The message of a failed click balance: 60077 saturated, 60079 too dark, else 60078.
int ClickBalanceErrorMessage(int32_t code);
// The kelvin read-out: "%4d" followed by 60076 "° K".
std::string WhitePointText(int32_t kelvin);
// The range type for the white point of `param`'s balance.
int32_t WhitePointRangeType(const PictavelCore::ImageProcessParam& param);
// Holds the white point of `param` within the range `image` gives its balance; an image without
// a white point, or without that balance, leaves it as it is.
void ClampWhitePoint(PictavelCore::Image& image, PictavelCore::ImageProcessParam& param);

// Rotation by the tools: -90 wraps to 270, +90 wraps 270 to 0.
float RotatedLeft(float degrees);
float RotatedRight(float degrees);

// The Balance combo: Preset, Click, Custom, Auto; disabled (and empty) for balance mode 7.
struct BalanceChoices {
    bool enabled = false;
    std::array<bool, 4> selectable{};
    int selection = 0;
};
BalanceChoices BalanceChoicesFor(const PictavelCore::ImageProcessParam& param);

}  // namespace TethrixUi
