#include <gtest/gtest.h>

#include <string>

#include "foundation/TranslationTable.h"
#include "imaging/metadata/CameraSettingsStrings.h"

using namespace PictavelCore;

namespace {

class CameraSettingsStringsTest : public ::testing::Test {
protected:
    void SetUp() override { TranslationTable::ResetForTesting(); }
    void TearDown() override { TranslationTable::ResetForTesting(); }
    static void Translate(const std::u16string& key, const std::u16string& text) {
        TranslationTable::Entries()[key] = text;
    }
};

TEST_F(CameraSettingsStringsTest, TheLabelsAreTheProgramsOwnTexts) {
    const char* const expected[] = {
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
    CameraSettingsStrings strings;
    for (int32_t id = 0; id < 11; ++id) EXPECT_EQ(strings.GetSettingText(id), expected[id]) << id;
    EXPECT_EQ(strings.GetSettingText(11), "");
    EXPECT_EQ(strings.GetSettingText(15), "");
    EXPECT_EQ(strings.GetSettingText(-1), "");
}

TEST_F(CameraSettingsStringsTest, ATranslatedLabelComesInTheChosenLanguage) {
    Translate(u"Camera:  ", u"Kamera:  ");
    Translate(u"Time:  ", u"Zeit:  ");
    CameraSettingsStrings strings;
    EXPECT_EQ(strings.GetSettingText(CameraSettingsStrings::kCamera), "Kamera:  ");
    EXPECT_EQ(strings.GetSettingText(CameraSettingsStrings::kTime), "Zeit:  ");
    EXPECT_EQ(strings.GetSettingText(CameraSettingsStrings::kDate), "Date:  ") << "no entry: the English label";
}

TEST_F(CameraSettingsStringsTest, ALabelWithoutAConversionIsReturnedUnchanged) {
    EXPECT_EQ(FormatCameraSettingValue(CameraSettingsStrings::kAutomaticSave, 12.5f), "Automatic Save To Computer");
    EXPECT_EQ(FormatCameraSettingValue(11, 12.5f), "");
}

// Labels come from the translation file: only a plain floating conversion is trusted.
TEST_F(CameraSettingsStringsTest, HostileFormatsAreReturnedAsTheyAre) {
    struct Case {
        const char16_t* label;
        const char* expected;
    };
    const Case cases[] = {
        {u"%5.2f MB", " 3.14 MB"},
        {u"%.1f MP", "3.1 MP"},
        {u"%f", "3.141590"},
        {u"%-8.3e|", "3.142e+00|"},
        {u"%+g %%", "+3.14159 %"},
        {u"%lf", "3.141590"},
        {u"%99.99f", nullptr},  // long, but within the limits:
                                // formatted in full
        {u"100%%", "100%"},
        {u"%s", "%s"},
        {u"%n", "%n"},
        {u"%d", "%d"},
        {u"%300f", "%300f"},
        {u"%.100f", "%.100f"},
        {u"%*f", "%*f"},
        {u"%Lf", "%Lf"},
        {u"%f %f", "%f %f"},
        {u"%1$f", "%1$f"},
        {u"50%", "50%"},
        {u"%5.2s", "%5.2s"},
    };
    for (const Case& c : cases) {
        TranslationTable::ResetForTesting();
        Translate(u"Manual Save To Computer", c.label);
        const std::string text = FormatCameraSettingValue(CameraSettingsStrings::kManualSave, 3.14159f);
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        } else {
            EXPECT_EQ(text.size(), 2u + 99u) << "99 decimals after \"3.\"";
            EXPECT_EQ(text.substr(0, 7), "3.14159");
        }
    }
}

}  // namespace
