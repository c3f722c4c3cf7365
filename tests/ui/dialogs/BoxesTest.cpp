// The please-wait box, the progress dialog and the About box.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "foundation/TranslationTable.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/dialogs/CAbout.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CProgressDlg.h"
#include "ui/dialogs/CYesNoMsgDlg.h"
#include "ui/mfc/MainWindow.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;

TEST(ProgressDialog, ThePercentTextKeepsHundredAndWrapsAboveIt) {
    const std::pair<int, const char*> cases[] = {{0, "0%"}, {57, "57%"}, {99, "99%"}, {100, "100%"}, {150, "50%"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(CProgressDlg::PercentText(value, 0, 100), text) << value;
}

TEST(ProgressDialog, ReportsMoveTheBarAndCancelTakesEffectAtTheNextReport) {
    uitest::UiSandbox sandbox;
    QWidget owner;
    owner.show();
    CProgressDlg progress;
    ASSERT_TRUE(progress.Open(&owner, true));
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(progress.GetDlgItemText(1004), " 0 %");
    EXPECT_TRUE(progress.Progress(57));
    EXPECT_EQ(progress.Item<QProgressBar>(1003)->value(), 57);
    EXPECT_EQ(progress.GetDlgItemText(1004), "57%");
    progress.Item<QAbstractButton>(2)->click();
    EXPECT_TRUE(progress.HasWindow());  // Cancel only sets the flag
    EXPECT_FALSE(progress.Progress(60));
    EXPECT_FALSE(progress.HasWindow());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(progress.Progress(70));
}

TEST(ProgressDialog, TheCaptionIsSavingFilesByDefault) {
    uitest::UiSandbox sandbox;
    sandbox.LoadMarkerTranslation();
    CProgressDlg progress;
    ASSERT_TRUE(progress.Open(nullptr, false));
    EXPECT_EQ(progress.windowTitle().toStdString(), uitest::Marked("Saving Files"));
    EXPECT_FALSE(progress.GetDlgItem(2)->isVisible());
    EXPECT_EQ(progress.Item<QAbstractButton>(2)->text().toStdString(), uitest::Marked("Cancel"));
}

TEST(WaitBox, CancelIsRememberedUntilTheNextCheckAndTheBoxStaysOpen) {
    uitest::UiSandbox sandbox;
    sandbox.LoadMarkerTranslation();
    CModelessMsgBox box(59507);
    ASSERT_TRUE(box.Open(nullptr, true));
    EXPECT_EQ(box.GetDlgItemText(1059), LoadUIString(59507));
    EXPECT_EQ(box.windowTitle().toStdString(), uitest::Marked("TLX Tethrix"));
    EXPECT_EQ(box.Item<QAbstractButton>(2)->text().toStdString(), uitest::Marked("Cancel"));
    EXPECT_FALSE(box.PumpAndCheckCancel());
    box.Item<QAbstractButton>(2)->click();
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.PumpAndCheckCancel());
    EXPECT_FALSE(box.PumpAndCheckCancel());
}

TEST(WaitBox, WithoutAParentItDisablesTheMainWindowAndEnablesItAgain) {
    uitest::UiSandbox sandbox;
    QWidget main;
    main.show();
    AfxSetMainWnd(&main);
    {
        CModelessMsgBox box(59508);
        ASSERT_TRUE(box.Open(nullptr, false));
        EXPECT_FALSE(main.isEnabled());
        EXPECT_FALSE(box.GetDlgItem(2)->isVisible());
    }
    EXPECT_TRUE(main.isEnabled());
    AfxSetMainWnd(nullptr);
}

TEST(WaitBox, AnOwnerThatWasAlreadyDisabledStaysDisabled) {
    uitest::UiSandbox sandbox;
    QWidget owner;
    owner.setEnabled(false);
    owner.show();
    CModelessMsgBox box(59918);
    ASSERT_TRUE(box.Open(&owner, false));
    EXPECT_FALSE(box.OwnerDisabled());
    box.DestroyWindow();
    EXPECT_FALSE(owner.isEnabled());
}

TEST(WarningDialog, ItsTextsAreTranslated) {
    uitest::UiSandbox sandbox;
    sandbox.LoadMarkerTranslation();
    CYesNoMsgDlg warning;
    warning.SetText(LoadUIString(60087));
    warning.EnsureWindow();
    EXPECT_EQ(warning.windowTitle().toStdString(), uitest::Marked("Warning"));
    EXPECT_EQ(warning.Item<QAbstractButton>(CYesNoMsgDlg::kDownload)->text().toStdString(),
              uitest::Marked("&Download TLX Firmware"));
    EXPECT_EQ(warning.Item<QAbstractButton>(CYesNoMsgDlg::kOk)->text().toStdString(), uitest::Marked("&OK"));
    EXPECT_EQ(warning.GetDlgItemText(CYesNoMsgDlg::kMessage), uitest::Marked(LoadEnglishString(60087)));
}

TEST(AboutBox, EveryCaretBecomesTheBuildNumber) {
    uitest::UiSandbox sandbox;
    EXPECT_EQ(CAbout::VersionText(), "Version 4.2.0.3");
    PictavelCore::TranslationTable::Entries()[u"Version 4.2.0.3"] = u"Version ^ (^)";
    EXPECT_EQ(CAbout::VersionText(), "Version 3.3.0.5 (3.3.0.5)");
    CAbout about;
    about.EnsureWindow();
    EXPECT_EQ(about.GetDlgItemText(CAbout::kVersion), "Version 3.3.0.5 (3.3.0.5)");
}

}  // namespace
