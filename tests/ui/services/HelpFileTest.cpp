// The help beside the program, in each language it is written in, has a section for every
// context the program opens it at (F1 or Help on each page, F1 in each dialog), read as the
// help's own viewer reads it: the viewer's document keeps the context's anchor, the viewer opens
// with it at the top of the window, and text follows the heading; and every link inside it
// leads to a section.
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/folders/SystemFolders.h"
#include "ui/dialogs/CAbout.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CProgressDlg.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/dialogs/CYesNoMsgDlg.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/mfc/HelpViewer.h"
#include "ui/mfc/HelpViewerWindow.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/pages/CInfoPage.h"
#include "ui/pages/CPropertiesPage.h"

namespace {

using namespace TethrixUi;

// Every window the program opens the help from: the main dialog (its pages' contexts while a
// page is shown), each page and each dialog.
constexpr int kHelpTemplates[] = {
    CTethrixDlg::kTemplate,         CFoldersPage::kTemplate,    CCapturePage::kTemplate,
    CCapturePreviewPage::kTemplate, CPropertiesPage::kTemplate, CInfoPage::kTemplate,
    CFileSaveDialog::kTemplate,     CTethrixPrefs::kTemplate,   CAbout::kTemplate,
    CYesNoMsgDlg::kTemplate,        CSaveMsgDlg::kTemplate,     CReplaceSaveAsDontSaveMsgDlg::kTemplate,
    CProgressDlg::kTemplate,        CModelessMsgBox::kTemplate, CSaveDontSaveCancelMsgDlg::kTemplate};

class HelpFile : public ::testing::TestWithParam<const char*> {
protected:
    QString Path() const { return QString::fromStdString(Platform::ProgramFolder() + "/help/" + GetParam()); }
    QString Html() const {
        QFile file(Path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam();
        return QString::fromUtf8(file.readAll());
    }
};

// The block of the viewer's document whose text carries the anchor `name`.
std::optional<QTextBlock> AnchoredBlock(const QTextDocument& document, const QString& name) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorNames().contains(name)) return block;
        }
    }
    return std::nullopt;
}

TEST_P(HelpFile, TheViewerOpensEveryContextTheProgramAsksForAtItsOwnSection) {
    HelpViewerWindow viewer;
    QTextBrowser& browser = viewer.Browser();
    for (int id : kHelpTemplates) {
        const QString anchor = QString("ctx%1").arg(HelpContextOf(id));
        SCOPED_TRACE(GetParam() + std::string(" ") + anchor.toStdString());
        // From the other end of the page, so that opening the section has to move the view.
        viewer.Open(Path(), QString());
        browser.verticalScrollBar()->setValue(browser.verticalScrollBar()->maximum());
        viewer.Open(Path(), anchor);
        ASSERT_TRUE(viewer.HasAnchor(anchor)) << "the viewer's document keeps the anchor";
        const std::optional<QTextBlock> heading = AnchoredBlock(*browser.document(), anchor);
        ASSERT_TRUE(heading.has_value());
        EXPECT_GE(heading->text().trimmed().size(), 4) << "the anchor lies on the heading's words";
        // The heading stands at the top of the view, the last sections of the page too.
        QTextCursor cursor(*heading);
        const int top = browser.cursorRect(cursor).top();
        EXPECT_GE(top, -2);
        EXPECT_LE(top, browser.fontMetrics().height()) << "the section opens at the top of the view";
        // Some text of the section follows its heading.
        const QTextBlock text = heading->next();
        ASSERT_TRUE(text.isValid());
        EXPECT_GE(text.text().trimmed().size(), 25) << text.text().toStdString();
    }
}

TEST_P(HelpFile, EveryLinkLeadsToASectionTheViewerKeeps) {
    HelpViewerWindow viewer;
    viewer.Open(Path(), QString());
    QSet<QString> anchors;
    QStringList links;
    for (QTextBlock block = viewer.Browser().document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            for (const QString& name : format.anchorNames()) anchors.insert(name);
            if (format.anchorHref().startsWith('#')) links << format.anchorHref().mid(1);
        }
    }
    EXPECT_GT(links.size(), 10);
    for (const QString& link : links) EXPECT_TRUE(anchors.contains(link)) << GetParam() << ": #" << link.toStdString();
    // What the page's text names as anchors, the viewer keeps: none is an empty element.
    for (const QRegularExpressionMatch& match : QRegularExpression("name=\"([^\"]+)\"").globalMatch(Html())) {
        EXPECT_TRUE(anchors.contains(match.captured(1))) << GetParam() << ": " << match.captured(1).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, HelpFile, ::testing::Values("index.html", "index.ja.html"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "index.html" ? "English" : "Japanese";
                         });

}  // namespace
