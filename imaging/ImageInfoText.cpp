// The information texts of an image (camera, numbers, date, size) built from the camera-setting
// labels, and the removal of their lines.
#include <cctype>
#include <cstdio>

#include "foundation/File.h"
#include "imaging/Image.h"
#include "imaging/metadata/CameraSettingsStrings.h"

namespace PictavelCore {

namespace {

constexpr char kLineFeed = '\n';
// Labels of the size text's kind (0..3) and of its dimensions; the string table has none.
constexpr int32_t kKindLabels = 11;
constexpr int32_t kDimensionsLabel = 15;

std::string Label(int32_t settingId) { return CameraSettingsStrings().GetSettingText(settingId); }

// "YYYY:MM:DD:HH:MM:SS": the only date text whose fields may be sliced out.
bool IsDateText(const std::string& text) {
    static constexpr char kPattern[] = "DDDD:DD:DD:DD:DD:DD";
    if (text.size() != sizeof kPattern - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kPattern[i] == 'D' ? !digit : text[i] != ':') return false;
    }
    return true;
}

}  // namespace

// Month/day/year and hour:minute:second, each a line with its label; nothing unless the date
// text has its regular form.
std::string Image::DateAndTimeLines() const {
    if (!IsDateText(dateText_)) return std::string();
    const std::string& d = dateText_;
    return Label(CameraSettingsStrings::kDate) + d.substr(5, 2) + "/" + d.substr(8, 2) + "/" + d.substr(0, 4) +
           kLineFeed + Label(CameraSettingsStrings::kTime) + d.substr(11, 2) + ":" + d.substr(14, 2) + ":" +
           d.substr(17, 2) + kLineFeed;
}

std::string Image::BuildInfoText() {
    std::string text;
    if (!titleText_.empty()) text += titleText_ + kLineFeed;
    const std::pair<int32_t, std::string> named[] = {
        {CameraSettingsStrings::kCamera, cameraModel_},
        {CameraSettingsStrings::kSerialNumber, serialNumber_},
        {CameraSettingsStrings::kFirmwareVersion, firmwareVersion_},
    };
    for (const auto& [label, value] : named) {
        if (!value.empty()) text += Label(label) + value + kLineFeed;
    }
    if (imageNumber_ >= 0)
        text += Label(CameraSettingsStrings::kImageNumber) + std::to_string(imageNumber_) + kLineFeed;
    text += DateAndTimeLines();
    const PTRect rotated = GetRotatedImageRect();
    text += Label(CameraSettingsStrings::kWidth) + std::to_string(rotated.Width()) + kLineFeed;
    text += Label(CameraSettingsStrings::kHeight) + std::to_string(rotated.Height()) + kLineFeed;
    float megapixels = 0, megabytes = 0;
    int32_t unit = 0;
    GetMegapixels(megapixels, unit);
    GetFileSizeMB(megabytes, unit);
    text += FormatCameraSettingValue(CameraSettingsStrings::kManualSave, megapixels) + kLineFeed;
    text += FormatCameraSettingValue(CameraSettingsStrings::kAutomaticSave, megabytes) + kLineFeed;
    return text + cameraSettingsText_;
}

// The kind and dimension labels have no text in the string table, so those two parts are
// empty unless a translation supplies them; the dimensions are then shown as given.
std::string Image::BuildSizeText() {
    const std::string kindText = kind_ >= 0 && kind_ <= 3 ? Label(kKindLabels + kind_) : std::string();
    float megapixels = 0, megabytes = 0;
    int32_t unit = 0;
    GetMegapixels(megapixels, unit);
    GetFileSizeMB(megabytes, unit);
    return kindText + kLineFeed + Label(kDimensionsLabel) + kLineFeed +
           FormatCameraSettingValue(CameraSettingsStrings::kManualSave, megapixels) + kLineFeed +
           FormatCameraSettingValue(CameraSettingsStrings::kAutomaticSave, megabytes);
}

// A size that cannot be read answers 0 and stays unknown, so that the next call tries again.
void Image::GetFileSizeMB(float& value, int32_t& unit) {
    unit = 1048576;
    if (fileSize_ == 0) {
        const int64_t size = File(path_).GetSize();
        if (size > 0) fileSize_ = size > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(size);
    }
    value = float(double(fileSize_) / 1048576.0);
}

void Image::GetMegapixels(float& value, int32_t& unit) {
    const PTRect rect = GetImageRect();
    value = float(double(rect.Width()) * double(rect.Height()) * 1e-6);
    unit = 1000000;
}

// An empty key would match at the start and cut the first line away.
bool Image::RemoveLineContaining(std::string& text, const std::string& key) {
    if (key.empty()) return false;
    const size_t at = text.find(key);
    if (at == std::string::npos) return false;
    const size_t lineEnd = text.find(kLineFeed, at);
    if (lineEnd == std::string::npos) return false;
    text.erase(at, lineEnd - at + 1);
    return true;
}

int32_t Image::RemoveSizeLines(std::string& text) {
    int32_t removed = 0;
    for (const char* key : {"Width", "Height"}) removed += RemoveLineContaining(text, key) ? 1 : 0;
    return removed;
}

int32_t Image::RemoveSettingsLines(std::string& text) {
    int32_t removed = 0;
    for (int32_t label : {int32_t(CameraSettingsStrings::kToCameraCard), 14, 12, 13}) {
        removed += RemoveLineContaining(text, Label(label)) ? 1 : 0;
    }
    return removed;
}

}  // namespace PictavelCore
