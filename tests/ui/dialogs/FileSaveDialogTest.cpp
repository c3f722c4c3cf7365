// The destination dialog: the eleven rename checks in their order with message and focus, the
// digits check against an integer model, the accept button's text, the settings it starts
// from and what it stores, and the folder typed or chosen, shown in the tree and on the button.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <string>

#include "tests/support/common/Eventually.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using Texts = std::vector<std::string>;

struct CheckCase {
    const char* what;
    std::string baseName;
    std::string digits;
    std::string start;
    int32_t imageCount;
    int32_t heldDigits;
    int step;
    int message;
    int focus;
};

TEST(RenameChecks, TheFirstFailingStepGivesItsMessageAndFocus) {
    constexpr int kBase = CFileSaveDialog::kBaseName;
    constexpr int kDigits = CFileSaveDialog::kDigits;
    constexpr int kStart = CFileSaveDialog::kStart;
    const CheckCase cases[] = {
        {"230 bytes with 5 digits held", std::string(230, 'a'), "5", "1", 1, 5, 0, 0, 0},
        {"230 bytes with 6 digits held", std::string(230, 'a'), "5", "1", 1, 6, 1, 60009, kBase},
        {"only the first 255 bytes are read", std::string(300, 'a'), "1", "1", 1, 0, 1, 60009, kBase},
        {"one star for one image", "IMG_*", "4", "1", 1, 4, 4, 60090, kBase},
        {"one star for no image", "IMG_*", "4", "1", 0, 4, 4, 60090, kBase},
        {"two stars for several", "A*B*", "4", "1", 12, 4, 3, 60017, kBase},
        {"one star for several", "A*", "4", "1", 12, 4, 0, 0, 0},
        {"blank for one image", "   ", "4", "1", 1, 4, 5, 60015, kBase},
        {"blank for several", "", "4", "1", 12, 4, 0, 0, 0},
        {"1 digit for 12 images", "IMG", "1", "1", 12, 4, 6, 60091, kDigits},
        {"1 digit for 9 images", "IMG", "1", "1", 9, 4, 0, 0, 0},
        {"1 digit for 9 images from 2", "IMG", "1", "2", 9, 4, 6, 60091, kDigits},
        {"digits not numeric", "IMG", "4x", "1", 1, 4, 7, 60011, kDigits},
        {"digits 10", "IMG", "10", "1", 1, 4, 8, 60012, kDigits},
        {"digits 09", "IMG", "09", "1", 1, 4, 0, 0, 0},
        {"start not numeric", "IMG", "4", "-3", 1, 4, 9, 60013, kStart},
        {"start of 10 characters", "IMG", "9", "0000000001", 1, 4, 10, 60014, kStart},
        {"start too large for the digits", "IMG", "2", "100", 1, 4, 11, 60016, kStart},
        {"start 99 in 2 digits", "IMG", "2", "99", 1, 4, 0, 0, 0},
        {"digits 0", "IMG", "0", "1", 1, 4, 11, 60016, kStart},
    };
    for (const CheckCase& c : cases) {
        FileSaveSettings settings;
        settings.imageCount = c.imageCount;
        settings.digits = c.heldDigits;
        const RenameCheck check = CheckRenameFields({c.baseName, c.digits, c.start}, settings);
        EXPECT_EQ(check.step, c.step) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
        EXPECT_EQ(check.focus, c.focus) << c.what;
    }
    for (const char forbidden : std::string("\\/:?\"<>|")) {
        FileSaveSettings settings;
        const RenameCheck check = CheckRenameFields({std::string("IMG") + forbidden, "4", "1"}, settings);
        EXPECT_EQ(check.message, 60010) << forbidden;
        EXPECT_EQ(settings.baseName, std::string("IMG") + forbidden) << "stored before the test";
    }
}

TEST(RenameChecks, DigitsAndStartReadAtStepSixStayAfterALaterFailure) {
    FileSaveSettings settings;
    settings.imageCount = 1;
    settings.digits = 3;
    settings.start = 1;
    const RenameCheck check = CheckRenameFields({"IMG", "2", "100"}, settings);
    EXPECT_EQ(check.step, 11);
    EXPECT_EQ(settings.digits, 2);
    EXPECT_EQ(settings.start, 100);
}

// The numbers fit when the digits hold the largest number, start + count - 1.
TEST(RenameChecks, TheDigitsCheckAgreesWithAnIntegerModel) {
    for (int32_t count = 2; count <= 1000; count += 7) {
        for (int32_t start = 0; start <= 1000; start += 13) {
            for (int32_t digits = 1; digits <= 9; ++digits) {
                int64_t largest = 1;
                for (int32_t i = 0; i < digits; ++i) largest *= 10;
                const bool fits = int64_t{start} + count - 1 < largest;
                FileSaveSettings settings;
                settings.imageCount = count;
                const RenameCheck check =
                    CheckRenameFields({"IMG", std::to_string(digits), std::to_string(start)}, settings);
                ASSERT_EQ(check.step == 6, !fits) << count << " " << start << " " << digits;
            }
        }
    }
}

TEST(AcceptButton, NamesTheShownFolder) {
    const std::string name34(34, 'n');
    const std::string name35(35, 'n');
    EXPECT_EQ(AcceptButtonFor("/home/shots").text, "Save Files in \"shots\"");
    EXPECT_EQ(AcceptButtonFor("/home/my.photos").text, "Save Files in \"my.photos\"");
    EXPECT_EQ(AcceptButtonFor("/home/" + name34).text, "Save Files in \"" + name34 + "\"");
    EXPECT_EQ(AcceptButtonFor("/home/" + name35).text, "Save Files in \"" + std::string(32, 'n') + "...\"");
    EXPECT_EQ(AcceptButtonFor("/").text, "Save Files in \"/\"");
    EXPECT_TRUE(AcceptButtonFor("/").enabled);
    EXPECT_EQ(AcceptButtonFor("").text, "Save Files in Folder");
    EXPECT_FALSE(AcceptButtonFor("").enabled);
}

class FileSaveDialogTest : public ::testing::Test {
protected:
    FileSaveDialogTest() {
        folder = sandbox.Folder() + "/shots";
        std::filesystem::create_directories(folder);
    }
    // Runs the dialog with `script`; answers the shared settings afterwards.
    FileSaveSettings RunDialog(const std::function<void(CFileSaveDialog&)>& script, bool rename = false) {
        modal.On<CFileSaveDialog>([&](CFileSaveDialog& dialog) {
            script(dialog);
            return -1;
        });
        CFileSaveDialog dialog(nullptr, "As Is|*.*||", folder);
        CFileSaveDialog::Shared().title = "Copy To";
        CFileSaveDialog::Shared().rename = rename;
        dialog.DoModal();
        return CFileSaveDialog::Shared();
    }

    uitest::UiSandbox sandbox;
    uitest::ScriptedModal modal;
    std::string folder;
};

TEST_F(FileSaveDialogTest, WithoutRenamingTheFolderIsTakenAndNothingIsStored) {
    ProfileItemManager().WriteString(kCopyToBasename, "KEEP");
    const FileSaveSettings settings = RunDialog([&](CFileSaveDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Copy To");
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kDigits), "1") << "digits 0 shows 1";
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kStart), "1") << "start 0 shows 1";
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kBaseName), "KEEP");
        EXPECT_FALSE(dialog.GetDlgItem(CFileSaveDialog::kBaseName)->isEnabled());
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kAccept), "Save Files in \"shots\"");
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kFormatLabel), "Format:");
        auto* tree = dialog.Item<QTreeView>(CFileSaveDialog::kFolderTree);
        EXPECT_EQ(tree->currentIndex().data().toString().toStdString(), "shots") << "the tree shows the initial folder";
        dialog.SetDlgItemText(CFileSaveDialog::kBaseName, "bad/name");
        dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
    });
    EXPECT_TRUE(settings.chosen);
    EXPECT_EQ(settings.chosenFolder, folder);
    EXPECT_TRUE(sandbox.boxes.shown.empty()) << "no field is checked";
    int32_t digits = -1;
    ProfileItemManager().GetInt(kCopyToNumDigits, digits);
    EXPECT_EQ(digits, 0);
}

TEST_F(FileSaveDialogTest, RenamingChecksAndStoresTheThreeItems) {
    const FileSaveSettings settings = RunDialog(
        [&](CFileSaveDialog& dialog) {
            EXPECT_TRUE(dialog.GetDlgItem(CFileSaveDialog::kBaseName)->isEnabled());
            dialog.SetDlgItemText(CFileSaveDialog::kBaseName, "IMG_");
            dialog.SetDlgItemText(CFileSaveDialog::kDigits, "2");
            dialog.SetDlgItemText(CFileSaveDialog::kStart, "100");
            dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
            EXPECT_FALSE(dialog.IsEnded()) << "the dialog stays open";
            EXPECT_EQ(sandbox.boxes.Texts(), Texts{LoadUIString(60016)});
            dialog.SetDlgItemText(CFileSaveDialog::kDigits, "4");
            dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
            EXPECT_TRUE(dialog.IsEnded());
        },
        true);
    EXPECT_TRUE(settings.chosen);
    ProfileItemManager items;
    std::string base;
    int32_t digits = 0, start = 0;
    items.GetString(kCopyToBasename, base);
    items.GetInt(kCopyToNumDigits, digits);
    items.GetInt(kCopyToStartFrom, start);
    EXPECT_EQ(base, "IMG_");
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(start, 100);
}

TEST_F(FileSaveDialogTest, ARootFolderKeepsItsSeparatorAndAMissingOneTakesItsParent) {
    FileSaveSettings settings = RunDialog([&](CFileSaveDialog& dialog) {
        dialog.ShowFolder("/");
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kAccept), "Save Files in \"/\"");
        dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
    });
    EXPECT_EQ(settings.chosenFolder, "/");
    settings = RunDialog([&](CFileSaveDialog& dialog) {
        dialog.OnFolderNotify(folder + "/not-there");
        dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
    });
    EXPECT_EQ(settings.chosenFolder, folder);
}

TEST_F(FileSaveDialogTest, ClosingAnyOtherWayChoosesNothing) {
    const FileSaveSettings settings = RunDialog([&](CFileSaveDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(settings.chosen);
}

// Whether the tree shows `path` as its current folder, with its parents open and its row in
// view. The folders load on a thread of the file system model: its news is taken up here.
bool TreeShows(const CFileSaveDialog& dialog, const std::string& path) {
    QCoreApplication::processEvents();
    auto* tree = dialog.Item<QTreeView>(CFileSaveDialog::kFolderTree);
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid() || model->filePath(current).toStdString() != path) return false;
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent()) {
        if (!tree->isExpanded(up)) return false;
    }
    const QRect row = tree->visualRect(current);
    return !row.isEmpty() && tree->viewport()->rect().contains(row.center());
}

TEST_F(FileSaveDialogTest, ATypedFolderIsNamedOnTheButtonAsItIsTypedAndShownInTheTree) {
    const std::string day = sandbox.Folder() + "/studio/day1";
    std::filesystem::create_directories(day);
    const FileSaveSettings settings = RunDialog([&](CFileSaveDialog& dialog) {
        EXPECT_TRUE(testsupport::Eventually([&] { return TreeShows(dialog, folder); })) << "the initial folder";
        auto* location = dialog.Item<QLineEdit>(CFileSaveDialog::kLocation);
        location->clear();
        QTest::keyClicks(location, QString::fromStdString(day));
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kAccept), "Save Files in \"day1\"") << "no Enter needed";
        EXPECT_EQ(location->text().toStdString(), day) << "the text stays as typed";
        EXPECT_TRUE(testsupport::Eventually([&] { return TreeShows(dialog, day); }));

        // A folder that is not there offers nothing, not the folder above it.
        QTest::keyClicks(location, "x");
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kAccept), "Save Files in Folder");
        EXPECT_FALSE(dialog.GetDlgItem(CFileSaveDialog::kAccept)->isEnabled());
        QTest::keyClick(location, Qt::Key_Backspace);
        EXPECT_TRUE(dialog.GetDlgItem(CFileSaveDialog::kAccept)->isEnabled());
        dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
    });
    EXPECT_TRUE(settings.chosen);
    EXPECT_EQ(settings.chosenFolder, day);
}

// Return takes the text as typing does: a folder that is there is shown and offered; one that
// is not there offers nothing and highlights nothing, never the folder above it.
TEST_F(FileSaveDialogTest, ReturnTakesTheTypedFolderAsTypingDoesAndNeverTheFolderAboveIt) {
    const std::string studio = sandbox.Folder() + "/studio";
    std::filesystem::create_directories(studio + "/day1");
    const FileSaveSettings settings = RunDialog([&](CFileSaveDialog& dialog) {
        EXPECT_TRUE(testsupport::Eventually([&] { return TreeShows(dialog, folder); })) << "the initial folder";
        auto* location = dialog.Item<QLineEdit>(CFileSaveDialog::kLocation);
        auto* tree = dialog.Item<QTreeView>(CFileSaveDialog::kFolderTree);
        const auto typeAndReturn = [&](const std::string& text) {
            location->clear();
            QTest::keyClicks(location, QString::fromStdString(text));
            QTest::keyClick(location, Qt::Key_Return);
        };
        typeAndReturn(studio + "/new");
        EXPECT_EQ(location->text().toStdString(), studio + "/new") << "the text stays as typed";
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kAccept), "Save Files in Folder");
        EXPECT_FALSE(dialog.GetDlgItem(CFileSaveDialog::kAccept)->isEnabled());
        EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty()) << "no folder is highlighted";

        typeAndReturn(studio + "/day1/");
        EXPECT_EQ(dialog.GetDlgItemText(CFileSaveDialog::kAccept), "Save Files in \"day1\"");
        EXPECT_TRUE(testsupport::Eventually([&] { return TreeShows(dialog, studio + "/day1"); }));
        dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
    });
    EXPECT_EQ(settings.chosenFolder, studio + "/day1");
}

// Each opening shows its folder in the tree as in the field, the second as the first: a folder
// whose row moves when the folders beside it arrive and are sorted stays in view (a folder at
// the top of the file system, as the home folder of root is).
TEST_F(FileSaveDialogTest, EveryOpeningShowsItsFolderInTheTreeAsInTheField) {
    const std::string deep = folder;
    for (const std::string& initial : {std::string("/var"), std::string("/var"), std::string("/usr"), deep}) {
        SCOPED_TRACE(initial);
        folder = initial;
        RunDialog([&](CFileSaveDialog& dialog) {
            EXPECT_EQ(dialog.ShownFolder(), initial);
            EXPECT_TRUE(testsupport::Eventually([&] { return TreeShows(dialog, initial); })) << "the tree shows it too";
            dialog.reject();
        });
    }
}

}  // namespace
