// The two "File Already Exists" questions: their answers, Escape, Save As... and the question
// as the pages ask it.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "foundation/TranslationTable.h"
#include "platform/folders/SystemFolders.h"
#include "tests/ui/support/FakeFileDialogs.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "tests/ui/support/WrappedLines.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/dialogs/SaveAsProposal.h"
#include "ui/mfc/FileDialogs.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace {

using namespace TethrixUi;
using PictavelCore::FilePathSpec;

template <class Dialog>
std::unique_ptr<Dialog> Opened(const std::string& path = "/shots/IMG_0001.DCR") {
    auto dialog = std::make_unique<Dialog>();
    dialog->SetPath(FilePathSpec(path));
    dialog->SetText("This Folder already contains a file called 'IMG_0001.DCR'.");
    EXPECT_TRUE(dialog->EnsureWindow());
    return dialog;
}

// The copy's question (Replace, Replace All, Save As..., Stop) or the capture's.
std::unique_ptr<CFileExistsMsgDlg> OpenedQuestion(bool copyDialog) {
    if (copyDialog) return Opened<CSaveMsgDlg>();
    return Opened<CReplaceSaveAsDontSaveMsgDlg>();
}

TEST(FileExistsDialogs, EachButtonEndsTheQuestionWithItsAnswer) {
    uitest::UiSandbox sandbox;
    struct Case {
        bool copyDialog;
        int button;
        int32_t answer;
    };
    const Case cases[] = {
        {true, CSaveMsgDlg::kReplaceButton, 1},
        {true, CSaveMsgDlg::kReplaceAllButton, 2},
        {true, CSaveMsgDlg::kStopButton, 5},
        {false, CReplaceSaveAsDontSaveMsgDlg::kReplaceButton, 1},
        {false, CReplaceSaveAsDontSaveMsgDlg::kDontSaveButton, 3},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CFileExistsMsgDlg> dialog = OpenedQuestion(c.copyDialog);
        EXPECT_EQ(dialog->Choice(), c.copyDialog ? 5 : 3) << "before any answer: the safe one";
        dialog->Item<QAbstractButton>(c.button)->click();
        EXPECT_TRUE(dialog->IsEnded()) << c.button;
        EXPECT_EQ(dialog->Choice(), c.answer) << c.button;
    }
}

TEST(FileExistsDialogs, EscapeStopsTheCopyButKeepsTheCapturesFile) {
    uitest::UiSandbox sandbox;
    auto copy = Opened<CSaveMsgDlg>();
    QTest::keyClick(copy.get(), Qt::Key_Escape);
    EXPECT_TRUE(copy->IsEnded());
    EXPECT_EQ(copy->Choice(), 5);
    // Dismissing the capture's question must not overwrite the file it is about.
    auto capture = Opened<CReplaceSaveAsDontSaveMsgDlg>();
    QTest::keyClick(capture.get(), Qt::Key_Escape);
    EXPECT_TRUE(capture->IsEnded());
    EXPECT_EQ(capture->Choice(), 3);
    auto closed = Opened<CReplaceSaveAsDontSaveMsgDlg>();
    closed->close();
    EXPECT_EQ(closed->Choice(), 3);
}

TEST(FileExistsDialogs, ABareEnterNeverReplaces) {
    // Whichever button has the focus, Enter gives the safe answer: the copy stops, the capture
    // is not saved over the file.
    uitest::UiSandbox sandbox;
    struct Case {
        bool copyDialog;
        int focused;
        int32_t answer;
    };
    const Case cases[] = {
        {true, CSaveMsgDlg::kReplaceButton, 5},
        {true, CSaveMsgDlg::kReplaceAllButton, 5},
        {false, CReplaceSaveAsDontSaveMsgDlg::kReplaceButton, 3},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CFileExistsMsgDlg> dialog = OpenedQuestion(c.copyDialog);
        dialog->show();
        auto* focused = dialog->Item<QAbstractButton>(c.focused);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_TRUE(dialog->IsEnded()) << c.focused;
        EXPECT_EQ(dialog->Choice(), c.answer) << c.focused;
    }
}

TEST(FileExistsDialogs, SaveAsProposesThePicturesOwnNameWithTheFilterOfItsKind) {
    struct Case {
        const char* file;
        const char* name;
        const char* filter;
        const char* defaultExtension;
    };
    const Case cases[] = {
        {"IMG_0007.DCR", "IMG_0007.DCR", "As Is|*.dcr||", "DCR"},
        {"img_0007.dcr", "img_0007.dcr", "As Is|*.dcr||", "DCR"},
        {"Shot_001.JPG", "Shot_001.JPG", "As Is|*.jpg||", "JPG"},
        {"scan.v2.Tif", "scan.v2.Tif", "As Is|*.tif||", "TIF"},
        {"notes.dat", "notes.dat", "As Is|*.*||", ""},
        {"README", "README", "As Is|*.*||", ""},
        {"", "untitled", "As Is|*.*||", ""},
    };
    for (const Case& c : cases) {
        const SaveAsProposal proposal = ProposeSaveAs(c.file);
        EXPECT_EQ(proposal.fileName, c.name) << c.file;
        EXPECT_EQ(proposal.filter, c.filter) << c.file;
        EXPECT_EQ(proposal.defaultExtension, c.defaultExtension) << c.file;
    }
}

TEST(FileExistsDialogs, TheQuestionBreaksItsLinesOnlyBetweenWordsInEveryLanguage) {
    uitest::UiSandbox sandbox;
    for (int32_t column = 3; column <= 12; ++column) {
        PictavelCore::LoadStringTable(FilePathSpec(Platform::ProgramFolder() + "/TethrixUIStrings.u16"), column);
        for (const bool copyDialog : {true, false}) {
            SCOPED_TRACE(std::to_string(column) + (copyDialog ? " copy" : " capture"));
            const std::unique_ptr<CFileExistsMsgDlg> dialog = OpenedQuestion(copyDialog);
            auto* message = dialog->Item<QLabel>(CFileExistsMsgDlg::kMessage);
            message->setText(QString::fromStdString(FormatText(LoadUIString(60018).c_str(), "Shot_0001.DCR")));
            const std::vector<std::string> lines = uitest::WrappedLines(*message);
            for (const std::string& line : lines) EXPECT_TRUE(uitest::EndsBetweenWords(line)) << line;
            EXPECT_LE(int(lines.size()) * message->fontMetrics().lineSpacing(), message->height()) << "all lines show";
        }
    }
    PictavelCore::TranslationTable::ResetForTesting();
}

TEST(FileExistsDialogs, TheSaveDialogsFilterOffersBothCases) {
    EXPECT_EQ(ToQtNameFilter("As Is|*.dcr||"), "As Is (*.dcr *.DCR)");
    EXPECT_EQ(ToQtNameFilter("As Is|*.*||"), "As Is (*)");
    EXPECT_EQ(ToQtNameFilter("Raw|*.dcr;*.TIF|All|*.*||"), "Raw (*.dcr *.DCR *.tif *.TIF);;All (*)");
}

TEST(FileExistsDialogs, SaveAsStartsBesideTheFileAndAnswersTheChosenPath) {
    uitest::UiSandbox sandbox;
    uitest::FakeFileDialogs files;
    files.answer = "/elsewhere/kept.jpg";
    auto dialog = Opened<CReplaceSaveAsDontSaveMsgDlg>("/shots/IMG_0007.JPG");
    dialog->Item<QAbstractButton>(CFileExistsMsgDlg::kSaveAsButton)->click();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].folder, "/shots");
    EXPECT_EQ(files.requests[0].fileName, "IMG_0007.JPG") << "the picture's own name, not \"untitled\"";
    EXPECT_EQ(files.requests[0].filter, "As Is|*.jpg||");
    EXPECT_EQ(files.requests[0].defaultExtension, "JPG");
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dialog->Choice(), 4);
    EXPECT_EQ(dialog->Path().GetPath(), "/elsewhere/kept.jpg");
}

TEST(FileExistsDialogs, CancellingSaveAsReturnsToTheQuestion) {
    uitest::UiSandbox sandbox;
    uitest::FakeFileDialogs files;  // cancels
    auto dialog = Opened<CSaveMsgDlg>();
    dialog->Item<QAbstractButton>(CFileExistsMsgDlg::kSaveAsButton)->click();
    EXPECT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_EQ(dialog->Path().GetPath(), "/shots/IMG_0001.DCR");
    dialog->Item<QAbstractButton>(CSaveMsgDlg::kReplaceAllButton)->click();
    EXPECT_EQ(dialog->Choice(), 2);
}

TEST(FileExistsDialogs, TheQuestionRunsTheCapturesDialogAndTakesItsNewPath) {
    uitest::UiSandbox sandbox;
    sandbox.LoadMarkerTranslation();
    uitest::ScriptedModal modal;
    uitest::FakeFileDialogs files;
    files.answer = "/shots/other.DCR";
    std::string title, message, dontSave;
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg& dialog) {
        title = dialog.windowTitle().toStdString();
        message = dialog.GetDlgItemText(CFileExistsMsgDlg::kMessage);
        dontSave = dialog.Item<QAbstractButton>(CReplaceSaveAsDontSaveMsgDlg::kDontSaveButton)->text().toStdString();
        dialog.Item<QAbstractButton>(CFileExistsMsgDlg::kSaveAsButton)->click();
        return dialog.EndCode();
    });
    FileExistsQuestion question;
    question.dialog = FileExistsDialog::kCapture;
    question.fileName = "IMG_0001.DCR";
    question.message = "the message";
    FilePathSpec path("/shots/IMG_0001.DCR");
    EXPECT_EQ(AskFileExistsQuestion(question, path), 4);
    EXPECT_EQ(path.GetPath(), "/shots/other.DCR");
    EXPECT_EQ(modal.runs.size(), 1u);
    EXPECT_EQ(title, uitest::Marked("File Already Exists"));
    EXPECT_EQ(dontSave, uitest::Marked("&Don't Save"));
    EXPECT_EQ(message, "the message");  // data, not translated
    EXPECT_EQ(files.requests.at(0).fileName, "IMG_0001.DCR");
}

}  // namespace
