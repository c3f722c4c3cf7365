#pragma once
// The labels of the camera-settings text that images carry ("Camera:  ", "Width:  ", ...),
// in the interface language: the program's own English label, translated through the
// translation table when it has an entry.
#include <cstdint>
#include <string>

namespace PictavelCore {

class CameraSettingsStrings {
public:
    // Setting ids of the labels; ids 0 to 7 end in two blanks.
    enum SettingId : int32_t {
        kCamera = 0,
        kSerialNumber = 1,
        kFirmwareVersion = 2,
        kImageNumber = 3,
        kDate = 4,
        kTime = 5,
        kWidth = 6,
        kHeight = 7,
        kToCameraCard = 8,
        kAutomaticSave = 9,
        kManualSave = 10,
    };
    // The string-table id of setting id 0.
    static constexpr int32_t kFirstStringId = 50000;

    CameraSettingsStrings() = default;
    virtual ~CameraSettingsStrings() = default;

    // Empty for an id without a label (11 and above, negative ids).
    virtual std::string GetSettingText(int32_t settingId) const;
};

// The label used as a printf format for `value`. Labels come from the translation file, so
// only "%%" and at most one floating conversion with a width and a precision of at most two
// digits are honoured; any other label is returned as it is.
std::string FormatCameraSettingValue(int32_t settingId, float value);

// Whether `label` is a format FormatCameraSettingValue may hand to printf with one double.
bool IsSafeNumberFormat(const std::string& label);

}  // namespace PictavelCore
