// The help as a person reads it, on a real X server: opened at the Capture Session page's
// section in English and in Japanese, each window grabbed into <build>/artifacts/help-en.png
// and help-ja.png; and opened with F1 in the capture's file-exists question and in the waiting
// box, at their own sections (help-f1-file-exists-en.png, help-f1-waiting-box-ja.png, ...).
#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/FilePathSpec.h"
#include "foundation/TranslationTable.h"
#include "platform/folders/SystemFolders.h"
#include "tests/support/common/CommandOutput.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/HelpViewer.h"
#include "ui/mfc/HelpViewerWindow.h"
#include "ui/pages/CCapturePage.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace {

using namespace TethrixUi;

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
    const std::string artifacts = Platform::ProgramFolder() + "/../artifacts";
    std::filesystem::create_directories(artifacts);
    for (const HelpLanguage& language : kHelpLanguages) {
        PictavelCore::LoadStringTable(PictavelCore::FilePathSpec(Platform::ProgramFolder() + "/TethrixUIStrings.u16"),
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

// F1 in `dialog`, shown on the screen: the help window opens with the section `anchor` at the
// top of its view, and is grabbed as <artifacts>/<picture>.
void ExpectF1OpensTheSection(TethrixUi::CDialog& dialog, const QString& anchor, const std::string& picture) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTest::keyClick(&dialog, Qt::Key_F1);
    HelpViewerWindow* help = ShownHelp();
    ASSERT_NE(help, nullptr) << picture;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QTextBrowser& browser = help->Browser();
    ASSERT_TRUE(help->HasAnchor(anchor)) << anchor.toStdString();
    EXPECT_GT(browser.verticalScrollBar()->value(), 0) << "not the top of the help: " << picture;
    QTextBlock heading;
    for (QTextBlock block = browser.document()->begin(); block.isValid() && !heading.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorNames().contains(anchor)) heading = block;
        }
    }
    ASSERT_TRUE(heading.isValid());
    // At the top of the view, or as far up as the end of the page lets it.
    const int top = browser.cursorRect(QTextCursor(heading)).top();
    const QScrollBar& bar = *browser.verticalScrollBar();
    EXPECT_GE(top, -2);
    EXPECT_LE(top, bar.value() < bar.maximum() ? browser.fontMetrics().height() : browser.viewport()->height() / 2)
        << picture;
    const std::string artifacts = Platform::ProgramFolder() + "/../artifacts";
    std::filesystem::create_directories(artifacts);
    EXPECT_TRUE(help->grab().save(QString::fromStdString(artifacts + "/" + picture), "PNG"));
    HelpViewer::Current().Quit();
}

TEST(HelpWindowSmoke, F1InTheFileExistsQuestionAndTheWaitingBoxOpensTheirOwnSections) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    for (const HelpLanguage& language : kHelpLanguages) {
        PictavelCore::LoadStringTable(PictavelCore::FilePathSpec(Platform::ProgramFolder() + "/TethrixUIStrings.u16"),
                                      language.column);
        const std::string suffix = language.column == 3 ? "en" : "ja";
        {
            CReplaceSaveAsDontSaveMsgDlg question;
            question.SetText(FormatText(LoadUIString(60018).c_str(), "IMG_0007.DCR"));
            ASSERT_TRUE(question.EnsureWindow());
            question.show();
            ExpectF1OpensTheSection(question,
                                    QString("ctx%1").arg(HelpContextOf(CReplaceSaveAsDontSaveMsgDlg::kTemplate)),
                                    "help-f1-file-exists-" + suffix + ".png");
        }
        {
            CModelessMsgBox wait(59507);
            ASSERT_TRUE(wait.Open(nullptr, true));
            ExpectF1OpensTheSection(wait, QString("ctx%1").arg(HelpContextOf(CModelessMsgBox::kTemplate)),
                                    "help-f1-waiting-box-" + suffix + ".png");
            wait.DestroyWindow();
        }
    }
    PictavelCore::TranslationTable::ResetForTesting();
}

}  // namespace
