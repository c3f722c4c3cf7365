// Translated camera-setting labels are used as printf formats for one number. Whatever the
// translation file holds, formatting must read nothing but that number and write inside its
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/TranslationTable.h"
#include "imaging/metadata/CameraSettingsStrings.h"
#include "platform/Text.h"

using namespace PictavelCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < sizeof(float)) return 0;
    float value = 0;
    std::memcpy(&value, bytes, sizeof value);
    const std::string label(reinterpret_cast<const char*>(bytes) + sizeof value, size - sizeof value);
    TranslationTable::ResetForTesting();
    TranslationTable::Entries()[u"Image Number:  "] = Platform::Utf8ToUtf16(label);
    std::string translated;
    const bool hit = TranslateString("Image Number:  ", translated);
    const std::string text = FormatCameraSettingValue(CameraSettingsStrings::kImageNumber, value);
    if (!hit) {
        if (text != "Image Number:  ") std::abort();
    } else if (!IsSafeNumberFormat(translated) && text != translated) {
        std::abort();
    }
    return 0;
}
