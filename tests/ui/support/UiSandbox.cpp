#include "tests/ui/support/UiSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/FilePathSpec.h"
#include "foundation/TranslationTable.h"
#include "tools/make_translation_u16/TranslationFileWriter.h"
#include "ui/app/CSplashScreenDlg.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/profile/AppProfile.h"
#include "ui/resources/StringTable.h"

namespace uitest {

namespace {

constexpr const char* kVariables[] = {"TETHRIX_REGISTRY_DIR", "XDG_RUNTIME_DIR", "HOME"};

std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tethrix-ui-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

}  // namespace

UiSandbox::UiSandbox() : folder_(MakeFolder()), scopedClock_(clock), timers(clock) {
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        savedEnvironment_.emplace_back(name, value != nullptr ? value : "\x01");
    }
    std::filesystem::create_directories(folder_ + "/registry");
    std::filesystem::create_directories(RuntimeFolder());
    std::filesystem::permissions(RuntimeFolder(), std::filesystem::perms::owner_all);
    setenv("TETHRIX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
    setenv("HOME", folder_.c_str(), 1);
    PictavelCore::TranslationTable::ResetForTesting();
    TethrixUi::SetAppTitle("TLX Tethrix");
    TethrixUi::AppProfile::SetRegistryKey("Talvo");
    TethrixUi::AppProfile::SetProfileName("TLX Tethrix");
    TethrixUi::CSplashScreenDlg::SetTranslationFolderForTesting(folder_);
}

UiSandbox::~UiSandbox() {
    TethrixUi::CSplashScreenDlg::SetTranslationFolderForTesting(std::string());
    PictavelCore::TranslationTable::ResetForTesting();
    for (const auto& [name, value] : savedEnvironment_) {
        if (value == "\x01") {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string UiSandbox::WriteMarkerTranslation() {
    std::vector<txtools::TranslationRow> rows;
    for (const TethrixUi::StringEntry& entry : TethrixUi::AllStrings()) {
        rows.push_back(txtools::MarkerRow(entry.id, entry.text));
    }
    for (const std::string& text : TethrixUi::AllTemplateTexts()) rows.push_back(txtools::MarkerRow(0, text));
    const std::string path = folder_ + "/TethrixUIStrings.u16";
    txtools::WriteTranslationFile(rows, path);
    return path;
}

void UiSandbox::LoadMarkerTranslation() {
    PictavelCore::LoadStringTable(PictavelCore::FilePathSpec(WriteMarkerTranslation()), 6);
}

void UiSandbox::HideTranslationFile() {
    std::filesystem::create_directories(folder_ + "/empty");
    TethrixUi::CSplashScreenDlg::SetTranslationFolderForTesting(folder_ + "/empty");
}

std::string Marked(const std::string& english) { return "[de] " + english; }

}  // namespace uitest
