// Under a marker translation every text of the four pages, the destination dialog and the
// Preferences dialog is the translation; what the controls show as data is left alone.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "tests/ui/pages/PageFixture.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/pages/CCapturePage.h"

namespace {

using namespace TethrixUi;

bool IsMarked(const QString& text) { return text.isEmpty() || text.startsWith("[de] "); }

void ExpectEveryTextMarked(QWidget& window, const std::string& where) {
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        EXPECT_TRUE(IsMarked(button->text())) << where << ": " << button->text().toStdString();
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_TRUE(IsMarked(label->text())) << where << ": " << label->text().toStdString();
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
        EXPECT_TRUE(IsMarked(group->title())) << where << ": " << group->title().toStdString();
    }
}

class PageTexts : public uitest::PageFixture {};

TEST_F(PageTexts, UnderAMarkerTranslationEveryPageTextIsTranslated) {
    sandbox.LoadMarkerTranslation();
    Plug("TLX Alpha");
    modal.On<CFileSaveDialog>([](CFileSaveDialog& dialog) {
        ExpectEveryTextMarked(dialog, "destination dialog");
        return 2;
    });
    modal.On<CTethrixPrefs>([](CTethrixPrefs& dialog) {
        ExpectEveryTextMarked(dialog, "preferences");
        return 2;
    });
    Run([&](CTethrixDlg& dialog) {
        for (int page = 0; page < 5; ++page) Activate(dialog, page);
        ExpectEveryTextMarked(dialog, "main dialog");
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
        Click(dialog, CTethrixDlg::kPreferences);
    });
    EXPECT_EQ(modal.runs.size(), 3u);
}

}  // namespace
