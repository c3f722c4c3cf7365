#include "imaging/metadata/CameraSettingsStrings.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/TranslationTable.h"

namespace PictavelCore {

namespace {

// The program's string table from id 50000 on; there are no entries after 50010.
constexpr std::array<const char*, 11> kLabels = {
    "Camera:  ",
    "Serial Number:  ",
    "Firmware Version:  ",
    "Image Number:  ",
    "Date:  ",
    "Time:  ",
    "Width:  ",
    "Height:  ",
    "To Camera Card",
    "Automatic Save To Computer",
    "Manual Save To Computer",
};

std::string LoadLabel(int32_t settingId) {
    if (settingId < 0 || size_t(settingId) >= kLabels.size()) return std::string();
    return kLabels[size_t(settingId)];
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Skips at most two digits; false when a third follows.
bool SkipShortNumber(const std::string& text, size_t& pos) {
    size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    return digits <= 2;
}

// One conversion from just after its '%': flags, width, precision, an optional 'l', and a
// floating conversion character. Advances `pos` past it.
bool SkipFloatingConversion(const std::string& text, size_t& pos) {
    while (pos < text.size() && std::strchr("-+ #0", text[pos]) && text[pos] != '\0') ++pos;
    if (!SkipShortNumber(text, pos)) return false;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (!SkipShortNumber(text, pos)) return false;
    }
    if (pos < text.size() && text[pos] == 'l') ++pos;
    if (pos >= text.size() || !std::strchr("fFeEgGaA", text[pos]) || text[pos] == '\0') return false;
    ++pos;
    return true;
}

}  // namespace

std::string CameraSettingsStrings::GetSettingText(int32_t settingId) const {
    const std::string label = LoadLabel(settingId);
    std::string translated;
    return TranslateString(label, translated) ? translated : label;
}

bool IsSafeNumberFormat(const std::string& label) {
    int conversions = 0;
    for (size_t pos = 0; pos < label.size();) {
        if (label[pos] == '\0') return false;
        if (label[pos++] != '%') continue;
        if (pos < label.size() && label[pos] == '%') {
            ++pos;
            continue;
        }
        if (++conversions > 1 || !SkipFloatingConversion(label, pos)) return false;
    }
    return true;
}

std::string FormatCameraSettingValue(int32_t settingId, float value) {
    const std::string label = CameraSettingsStrings().GetSettingText(settingId);
    if (!IsSafeNumberFormat(label)) return label;
    const double widened = value;
    const int needed = std::snprintf(nullptr, 0, label.c_str(), widened);
    if (needed < 0) return label;
    std::string text(size_t(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), label.c_str(), widened);
    text.resize(size_t(needed));
    return text;
}

}  // namespace PictavelCore
