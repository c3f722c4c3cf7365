// The help as a person reads it, on a real X server: opened at the Capture Session page's
// section in English and in Japanese, each window grabbed into <build>/artifacts/help-en.png
// and help-ja.png.
#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/FilePathSpec.h"
#include "foundation/TranslationTable.h"
#include "platform/SystemFolders.h"
#include "tests/support/CommandOutput.h"
#include "ui/pages/CCapturePage.h"
#include "ui/services/HelpViewer.h"
#include "ui/services/HelpViewerWindow.h"

namespace {

using namespace tethrix::ui;

struct HelpLanguage {
    int32_t column;
    const char* picture;
    const char* title;
};

constexpr HelpLanguage kHelpLanguages[] = {{3, "help-en.png", "TLX Tethrix Help"},
                                           {8, "help-ja.png", "TLX Tethrix ヘルプ"}};

HelpViewerWindow* ShownHelp() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* help = dynamic_cast<HelpViewerWindow*>(window); help != nullptr && help->isVisible()) return help;
    }
    return nullptr;
}

TEST(HelpWindowSmoke, OpensAtAPagesSectionInEnglishAndJapanese) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string artifacts = platform::ProgramFolder() + "/../artifacts";
    std::filesystem::create_directories(artifacts);
    for (const HelpLanguage& language : kHelpLanguages) {
        PictavelCore::LoadStringTable(PictavelCore::FilePathSpec(platform::ProgramFolder() + "/TethrixUIStrings.u16"),
                                      language.column);
        HelpViewer::Current().ShowContext(HelpContextOf(CCapturePage::kTemplate));
        HelpViewerWindow* help = ShownHelp();
        ASSERT_NE(help, nullptr) << language.picture;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->windowTitle().toStdString(), language.title);
        EXPECT_GT(help->Browser().verticalScrollBar()->value(), 0) << "scrolled to the section";
        const std::string png = artifacts + "/" + language.picture;
        // Drawn by the window itself, as it stands now, whatever the X server has shown yet.
        ASSERT_TRUE(help->grab().save(QString::fromStdString(png), "PNG"));
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(testsupport::CommandOutput("identify -format '%w %h' '" + png + "'").c_str(), "%d %d",
                              &width, &height),
                  2);
        EXPECT_GE(width, 600);
        EXPECT_GE(height, 400);
        EXPECT_GT(std::atoi(testsupport::CommandOutput("identify -format '%k' '" + png + "'").c_str()), 1);
    }
    HelpViewer::Current().Quit();
    PictavelCore::TranslationTable::ResetForTesting();
}

}  // namespace
