// The help beside the program, in each language it is written in, has a section for every
// context the program opens it at (F1 or Help on each page, F1 in each dialog): a heading with
// the context's anchor and some text under it; and every link inside it leads to a section.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>

#include "platform/SystemFolders.h"
#include "ui/dialogs/CAbout.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CProgressDlg.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/dialogs/CYesNoMsgDlg.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/pages/CInfoPage.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/services/HelpViewer.h"

namespace {

using namespace tethrix::ui;

class HelpFile : public ::testing::TestWithParam<const char*> {
protected:
    QString Html() const {
        QFile file(QString::fromStdString(platform::ProgramFolder() + "/help/" + GetParam()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam();
        return QString::fromUtf8(file.readAll());
    }
};

TEST_P(HelpFile, HasASectionForEveryPageAndDialogTheProgramOpensItAt) {
    const QString html = Html();
    const int templates[] = {CFoldersPage::kTemplate,
                             CCapturePage::kTemplate,
                             CCapturePreviewPage::kTemplate,
                             CPropertiesPage::kTemplate,
                             CInfoPage::kTemplate,
                             CFileSaveDialog::kTemplate,
                             CTethrixPrefs::kTemplate,
                             CAbout::kTemplate,
                             CYesNoMsgDlg::kTemplate,
                             CSaveMsgDlg::kTemplate,
                             CReplaceSaveAsDontSaveMsgDlg::kTemplate,
                             CProgressDlg::kTemplate,
                             CModelessMsgBox::kTemplate,
                             CSaveDontSaveCancelMsgDlg::kTemplate};
    for (int id : templates) {
        // A heading that carries the anchor, then at least one paragraph or list of some length.
        const QRegularExpression section(
            QString("<h2>[^\\n]*<a name=\"ctx%1\">[^\\n]*</h2>\\s*<(p|ul|ol)>(.{60,}?)</(p|ul|ol)>")
                .arg(HelpContextOf(id)),
            QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(section.match(html).hasMatch()) << GetParam() << ": no section for template " << id;
    }
}

TEST_P(HelpFile, EveryLinkLeadsToASectionOfThePage) {
    const QString html = Html();
    QSet<QString> anchors;
    for (const QRegularExpressionMatch& match : QRegularExpression("name=\"([^\"]+)\"").globalMatch(html)) {
        anchors.insert(match.captured(1));
    }
    int links = 0;
    for (const QRegularExpressionMatch& match : QRegularExpression("href=\"#([^\"]+)\"").globalMatch(html)) {
        ++links;
        EXPECT_TRUE(anchors.contains(match.captured(1))) << GetParam() << ": #" << match.captured(1).toStdString();
    }
    EXPECT_GT(links, 10);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, HelpFile, ::testing::Values("index.html", "index.ja.html"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "index.html" ? "English" : "Japanese";
                         });

}  // namespace
