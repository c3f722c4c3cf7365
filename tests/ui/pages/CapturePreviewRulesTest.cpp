// The Capture Preview page's rules without a window: item 14, the save mode, the texts of
// progress and the white point, rotation and the Balance combo.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/support/UiSandbox.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using PictavelCore::ImageProcessParam;

ImageProcessParam UsableParam() {
    ImageProcessParam param;
    param.lookName = "Product";
    param.rotation = 90.0f;
    param.balanceMode = 6;
    param.lightingUsed = 2;
    param.lightingChoice = 2;
    param.whitePoint = 5200;
    param.clickBalance = {120, 4100, 300};
    return param;
}

TEST(SavedProcessing, AUsableTextComesBackAsItWasWritten) {
    const ImageProcessParam written = UsableParam();
    std::string text = SavedProcessingText(written);
    ImageProcessParam read;
    EXPECT_TRUE(ParseSavedProcessing(text, read));
    EXPECT_TRUE(read == written);
    EXPECT_EQ(SavedProcessingText(read), text);
}

TEST(SavedProcessing, ValuesTheCapturesCannotTakeLeaveTheTextUnused) {
    struct Case {
        const char* what;
        void (*change)(ImageProcessParam&);
    };
    const Case cases[] = {
        {"rotation 45", [](ImageProcessParam& p) { p.rotation = 45.0f; }},
        {"balance 7", [](ImageProcessParam& p) { p.balanceMode = 7; }},
        {"balance -1", [](ImageProcessParam& p) { p.balanceMode = -1; }},
        {"lighting 6", [](ImageProcessParam& p) { p.lightingUsed = 6; }},
        {"no look", [](ImageProcessParam& p) { p.lookName.clear(); }},
    };
    for (const Case& c : cases) {
        ImageProcessParam param = UsableParam();
        c.change(param);
        std::string text = SavedProcessingText(param);
        const std::string asWritten = text;
        ImageProcessParam read;
        EXPECT_FALSE(ParseSavedProcessing(text, read)) << c.what;
        // Written back at exit as it was read.
        EXPECT_EQ(SavedProcessingText(read), asWritten) << c.what;
    }
}

TEST(SavedProcessing, AnUnreadableTextIsNeverUsed) {
    std::string empty;
    ImageProcessParam param;
    EXPECT_FALSE(ParseSavedProcessing(empty, param));
    // An old version throws: the text is dropped.
    std::string old = "ImageProcessParam 2\n";
    EXPECT_FALSE(ParseSavedProcessing(old, param));
    EXPECT_EQ(old, "");
    // A value that cannot be read part of the way leaves the stream failed.
    std::string text = SavedProcessingText(UsableParam());
    const size_t line = text.find('\n', text.find('\n') + 1);
    text.insert(line + 1, "x");
    ImageProcessParam broken;
    EXPECT_FALSE(ParseSavedProcessing(text, broken));
}

TEST(SavedProcessing, ATextLongerThanAThousandBytesIsKeptWhole) {
    ImageProcessParam param = UsableParam();
    param.lookName = std::string(250, 'l');
    param.profileText = std::string(250, 'p');
    param.outputProfileName = std::string(250, 'o');
    for (int32_t* value : {&param.sharpenA, &param.sharpenB, &param.sharpenC, &param.settingValue, &param.percentA,
                           &param.percentB, &param.percentC, &param.crop.left, &param.crop.top, &param.crop.right,
                           &param.crop.bottom, &param.comparisonValue})
        *value = -2000000000;
    param.levels = {-1.23457e+30f, -1.23457e+30f, -1.23457e+30f};
    param.referenceLevels = param.levels;
    param.realSetting = -1.23457e+30f;
    std::string text = SavedProcessingText(param);
    ASSERT_GT(text.size(), 1000u);
    ImageProcessParam read;
    EXPECT_TRUE(ParseSavedProcessing(text, read));
    EXPECT_EQ(read.outputProfileName, param.outputProfileName);
    EXPECT_EQ(SavedProcessingText(read), text);
}

TEST(CapturePreviewRules, TheSaveModeFollowsTheSaveImagesMode) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 2}, {2, 3}, {0, 1}, {7, 1}, {-1, 1}};
    for (const auto& [mode, saveMode] : cases) EXPECT_EQ(CaptureSaveModeFor(mode), saveMode) << mode;
}

TEST(CapturePreviewRules, TextsOfProgressAndTheWhitePoint) {
    uitest::UiSandbox sandbox;
    EXPECT_EQ(CaptureProgressText("IMG_0001.DCR", "", 57), "Copying IMG_0001.DCR: 57% done...");
    EXPECT_EQ(CaptureProgressText("IMG_0001.DCR", "Shoot_007.DCR", 100),
              "Copying IMG_0001.DCR to Shoot_007.DCR: 100% done...");
    EXPECT_EQ(ClickBalanceErrorMessage(1719), 60077);
    EXPECT_EQ(ClickBalanceErrorMessage(1732), 60079);
    EXPECT_EQ(ClickBalanceErrorMessage(1502), 60078);
    EXPECT_EQ(WhitePointText(5200), "5200 K");
    EXPECT_EQ(WhitePointText(800), " 800 K");
    sandbox.LoadMarkerTranslation();
    EXPECT_EQ(WhitePointText(5200), "5200" + LoadUIString(60076));
}

TEST(CapturePreviewRules, RotationWrapsAtWholeTurns) {
    EXPECT_EQ(RotatedLeft(0.0f), 270.0f);
    EXPECT_EQ(RotatedLeft(90.0f), 0.0f);
    EXPECT_EQ(RotatedRight(270.0f), 0.0f);
    EXPECT_EQ(RotatedRight(180.0f), 270.0f);
}

TEST(CapturePreviewRules, TheWhitePointRangeFollowsBalanceOrLighting) {
    struct Case {
        int32_t balance, lighting, type;
    };
    const Case cases[] = {{4, 1, 4}, {5, 0, 5}, {6, 3, 6}, {0, 2, 2}, {2, 3, 3}, {1, 5, 1}, {7, 0, 7}};
    for (const Case& c : cases) {
        ImageProcessParam param;
        param.balanceMode = c.balance;
        param.lightingUsed = c.lighting;
        EXPECT_EQ(WhitePointRangeType(param), c.type) << c.balance << "/" << c.lighting;
    }
}

TEST(CapturePreviewRules, TheBalanceComboOffersWhatTheTriplesHold) {
    ImageProcessParam param;
    param.balanceMode = 7;
    EXPECT_FALSE(BalanceChoicesFor(param).enabled);
    param.balanceMode = 2;
    BalanceChoices choices = BalanceChoicesFor(param);
    EXPECT_TRUE(choices.enabled);
    EXPECT_EQ(choices.selectable, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(choices.selection, 0);
    param.autoBalance = {0, 0, 1};
    param.customBalance = {5, 0, 0};
    param.balanceMode = 6;  // click, though its triple is empty
    choices = BalanceChoicesFor(param);
    EXPECT_EQ(choices.selectable, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(choices.selection, 1);
    param.balanceMode = 4;
    EXPECT_EQ(BalanceChoicesFor(param).selection, 2);
    EXPECT_FALSE(BalanceChoicesFor(param).selectable[1]);
    param.balanceMode = 5;
    EXPECT_EQ(BalanceChoicesFor(param).selection, 3);
}

}  // namespace
