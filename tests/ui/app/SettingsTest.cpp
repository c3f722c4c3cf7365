// The numbered settings, the window placement, the language column and the translation of
// window texts.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Registry.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CSplashScreenDlg.h"
#include "ui/profile/AppProfile.h"
#include "ui/profile/CWindowPlacement.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
namespace reg = Platform::registry;

constexpr const char* kLastUsed = "Software\\Talvo\\TLX Tethrix\\Last Used";

void WriteRaw(const char* entry, uint32_t type, const std::string& bytes) {
    reg::HKey key = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyCurrentUser, kLastUsed, reg::kKeyAllAccess, &key, nullptr), 0);
    ASSERT_EQ(
        reg::RegSetValueEx(key, entry, type, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())),
        0);
    reg::RegCloseKey(key);
}

TEST(Settings, AFreshHiveReadsZeroEmptyAndEnglish) {
    uitest::UiSandbox sandbox;
    const ProfileItemManager items;
    for (int32_t item = 0; item <= 16; ++item) {
        int32_t number = -7;
        items.GetInt(item, number);
        EXPECT_EQ(number, 0) << item;
        std::string text = "x";
        items.GetString(item, text);
        EXPECT_EQ(text, item == kLanguage ? "English" : "") << item;
    }
}

TEST(Settings, AValueOfTheOtherTypeReadsAsTheDefault) {
    uitest::UiSandbox sandbox;
    WriteRaw("Current Property Page", reg::kRegSz, std::string("3\0", 2));
    const uint32_t four = 4;
    WriteRaw("Copy To Basename", reg::kRegDword, std::string(reinterpret_cast<const char*>(&four), 4));
    const ProfileItemManager items;
    int32_t page = -1;
    items.GetInt(kCurrentPropertyPage, page);
    EXPECT_EQ(page, 0);
    std::string base = "x";
    items.GetString(kCopyToBasename, base);
    EXPECT_EQ(base, "");
}

TEST(Settings, ADamagedHiveReadsAsAbsentValues) {
    uitest::UiSandbox sandbox;
    ProfileItemManager().WriteInt(kCurrentPropertyPage, 4);
    ProfileItemManager().WriteString(kLanguage, "German");
    const std::string hive = reg::HiveFilePath(reg::kHkeyCurrentUser);
    std::FILE* file = std::fopen(hive.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    std::filesystem::resize_file(hive, uint64_t(size / 2));  // truncated
    int32_t page = -1;
    ProfileItemManager().GetInt(kCurrentPropertyPage, page);
    EXPECT_EQ(page, 0);
    std::string language;
    ProfileItemManager().GetString(kLanguage, language);
    EXPECT_EQ(language, "English");
}

TEST(Settings, ValuesRoundTripUnderTheirEnglishNamesWhateverTheLanguage) {
    uitest::UiSandbox sandbox;
    sandbox.LoadMarkerTranslation();
    ASSERT_EQ(LoadUIString(59900), uitest::Marked("Last Used"));
    const ProfileItemManager items;
    items.WriteInt(kCurrentPropertyPage, 3);
    items.WriteString(kCaptureCopyToPath, "/home/me/shots");
    EXPECT_EQ(AppProfile::GetProfileInt("Last Used", "Current Property Page", -1), 3);
    EXPECT_EQ(AppProfile::GetProfileString("Last Used", "Capture Copy To Path"), "/home/me/shots");
    std::string path;
    items.GetString(kCaptureCopyToPath, path);
    EXPECT_EQ(path, "/home/me/shots");
}

TEST(Settings, TheLanguageValueChoosesTheColumnExactly) {
    uitest::UiSandbox sandbox;
    struct Case {
        const char* value;
        int32_t column;
    };
    const Case cases[] = {{nullptr, 3},
                          {"German", 6},
                          {"german", 3},
                          {"Verification", 9999},
                          {"Chinese", 4},
                          {"Spanish", 11},
                          {"TraditionalChinese", 12},
                          {"Klingon", 3}};
    for (const Case& c : cases) {
        if (c.value != nullptr) ProfileItemManager().WriteString(kLanguage, c.value);
        std::string language;
        ProfileItemManager().GetString(kLanguage, language);
        EXPECT_EQ(CSplashScreenDlg::ColumnForLanguage(language), c.column) << (c.value ? c.value : "none");
    }
}

TEST(Placement, AMinimisedPlacementComesBackNormal) {
    uitest::UiSandbox sandbox;
    CWindowPlacement stored;
    stored.record.showCmd = kShowMinimized;
    stored.record.left = 10;
    stored.record.top = 20;
    stored.record.right = 810;
    stored.record.bottom = 620;
    stored.Store("Tethrix Dialog Position");
    CWindowPlacement loaded;
    loaded.Load("Tethrix Dialog Position");
    EXPECT_EQ(loaded.record.showCmd, kShowNormal);
    EXPECT_EQ(loaded.record.right, 810);
    EXPECT_EQ(loaded.record.length, 44u);
    QWidget window;
    EXPECT_TRUE(CWindowPlacement().Restore("Tethrix Dialog Position", window));
    EXPECT_EQ(window.geometry(), QRect(10, 20, 800, 600));
    EXPECT_FALSE(window.isMinimized());
}

TEST(Placement, APlacementOffTheScreenOrAbsentIsIgnored) {
    uitest::UiSandbox sandbox;
    QWidget window;
    window.setGeometry(30, 40, 300, 200);
    EXPECT_FALSE(CWindowPlacement().Restore("Tethrix Dialog Position", window));  // absent: all zeros
    CWindowPlacement stored;
    stored.record.showCmd = kShowNormal;
    stored.record.left = 5000;
    stored.record.top = 5000;
    stored.record.right = 5800;
    stored.record.bottom = 5600;
    stored.Store("Tethrix Dialog Position");
    EXPECT_FALSE(CWindowPlacement().Restore("Tethrix Dialog Position", window));
    EXPECT_EQ(window.geometry(), QRect(30, 40, 300, 200));
}

TEST(Placement, TheTenEntriesAreStoredUnderTheirNames) {
    uitest::UiSandbox sandbox;
    CWindowPlacement stored;
    stored.record = {44, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    stored.Store("Section");
    const std::pair<const char*, int32_t> entries[] = {{"wp.showCmd", 3},
                                                       {"wp.flags", 2},
                                                       {"wp.ptMinPosition.x", 4},
                                                       {"wp.ptMinPosition.y", 5},
                                                       {"wp.ptMaxPosition.x", 6},
                                                       {"wp.ptMaxPosition.y", 7},
                                                       {"wp.left", 8},
                                                       {"wp.top", 9},
                                                       {"wp.right", 10},
                                                       {"wp.bottom", 11}};
    for (const auto& [entry, value] : entries)
        EXPECT_EQ(AppProfile::GetProfileInt("Section", entry, -1), value) << entry;
}

TEST(WindowTexts, LabelsButtonsGroupsAndTitlesAreTranslatedButDataControlsNever) {
    uitest::UiSandbox sandbox;
    sandbox.LoadMarkerTranslation();
    QWidget window;
    window.setWindowTitle("Warning");
    auto* label = new QLabel("Cancel", &window);
    auto* button = new QPushButton("Preferences", &window);
    auto* group = new QGroupBox("Rename Setup", &window);
    auto* edit = new QLineEdit("Cancel", &window);
    auto* combo = new QComboBox(&window);
    combo->addItem("Cancel");
    auto* number = new QLabel("1234", &window);
    TranslateWindowTexts(&window);
    EXPECT_EQ(window.windowTitle().toStdString(), uitest::Marked("Warning"));
    EXPECT_EQ(label->text().toStdString(), uitest::Marked("Cancel"));
    EXPECT_EQ(button->text().toStdString(), uitest::Marked("Preferences"));
    EXPECT_EQ(group->title().toStdString(), uitest::Marked("Rename Setup"));
    EXPECT_EQ(edit->text(), "Cancel");
    EXPECT_EQ(combo->itemText(0), "Cancel");
    EXPECT_EQ(number->text(), "1234");
}

TEST(WindowTexts, WithoutATableEveryTextStaysEnglish) {
    uitest::UiSandbox sandbox;
    EXPECT_EQ(LoadUIString(60020), "Unable to take a picture.");
    EXPECT_EQ(LoadEnglishString(59907), "CLSID\\{00C76F38-5038-4B03-9595-192B12402AB2}\\LocalServer32");
    EXPECT_EQ(LoadEnglishString(4711), "");
    EXPECT_EQ(TranslateUIText("no such text"), "no such text");
}

}  // namespace
