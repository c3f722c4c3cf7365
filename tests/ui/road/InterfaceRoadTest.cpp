// The interface as the photographer reads it: where a choice of folder starts on a new profile,
// Shoot To after a camera switch, and the German and Japanese texts (the camera clock, a label
// beside its list, the lines of the file-exists question).
#include <gtest/gtest.h>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "tests/ui/road/RoadFixture.h"
#include "tests/ui/support/WrappedLines.h"

namespace {

using namespace roadtest;
namespace fs = std::filesystem;
using namespace TethrixUi;

// An environment variable set for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The label among the window's children whose text is `text`.
QLabel* LabelWithText(QWidget& window, const std::string& text) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().toStdString() == text) return label;
    }
    return nullptr;
}

class InterfaceRoad : public Road {
protected:
    static void Seed(const char* language) { ProfileItemManager().WriteString(kLanguage, language); }

    qlnxsim::SimPlugin gen4{"TLXGen4Body.dll"};
};

TEST_F(InterfaceRoad, CopyAndTheFirstSetUpStartAtTheUsersPicturesFolderElseAtHome) {
    const std::string home = sandbox.Folder();
    const std::string pictures = home + "/Photos";
    fs::create_directories(pictures);
    fs::create_directories(home + "/config");
    std::ofstream(home + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Photos\"\n";
    const ScopedVariable config("XDG_CONFIG_HOME", home + "/config");
    Names shown;
    modal.On<CFileSaveDialog>([&](CFileSaveDialog& chooser) {
        shown.push_back(chooser.ShownFolder());
        return 2;
    });
    RunProgram([&](CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kSdkModel));
        Activate(dialog, 0);
        CFoldersPage& folders = *dialog.FoldersPage();
        const auto found = folders.Tree()->findItems("100TLX  (3)", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        folders.Tree()->setCurrentItem(found.front());
        Click(folders, CFoldersPage::kCopyButton);
        Activate(dialog, 1);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
        // Without a pictures folder, the home folder.
        fs::remove_all(pictures);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
    });
    EXPECT_EQ(shown, (Names{pictures, pictures, home}))
        << "never the program's own folder " << fs::current_path().string();
}

// From a fresh profile on, the Capture Session page shows the naming Set Up offers and the next
// picture gets: the set-up's first values, and after Copy... of a card folder with its own
// naming, that naming and the number after the pictures it copied.
TEST_F(InterfaceRoad, TheCaptureSessionPageShowsTheNamingSetUpOffersAndTheNextPictureGets) {
    ASSERT_TRUE(gen4.Loaded());
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kRenameEnabled, 1);
    const std::string copies = sandbox.Folder() + "/copies";
    fs::create_directories(copies);
    struct Naming {
        std::string base, digits, start;
        bool operator==(const Naming&) const = default;
    };
    const auto shown = [](CCapturePage& page) {
        return Naming{page.GetDlgItemText(CCapturePage::kNameTemplate), page.GetDlgItemText(CCapturePage::kDigitsText),
                      page.GetDlgItemText(CCapturePage::kStartText)};
    };
    Naming offered;
    RunProgram([&](CTethrixDlg& dialog) {
        CCapturePage& session = *dialog.CapturePage();
        const auto setUpOffers = [&] {
            modal.On<CFileSaveDialog>([&](CFileSaveDialog& setUp) {
                offered = {setUp.GetDlgItemText(CFileSaveDialog::kBaseName),
                           setUp.GetDlgItemText(CFileSaveDialog::kDigits),
                           setUp.GetDlgItemText(CFileSaveDialog::kStart)};
                return 2;
            });
            Click(session, CCapturePage::kSetUp);
            return offered;
        };
        Activate(dialog, 1);
        EXPECT_TRUE(shown(session) == (Naming{"", "1", "1"})) << shown(session).digits << " digits";
        EXPECT_TRUE(shown(session) == setUpOffers());

        // Copy... of the SDK camera's three pictures as Card001 to Card003.
        Select(dialog, IndexOf(dialog, kSdkModel));
        Activate(dialog, 0);
        CFoldersPage& folders = *dialog.FoldersPage();
        const auto found = folders.Tree()->findItems("100TLX  (3)", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        folders.Tree()->setCurrentItem(found.front());
        modal.On<CFileSaveDialog>([&](CFileSaveDialog& copyTo) {
            copyTo.ShowFolder(copies);
            if (copyTo.IsDlgButtonChecked(CFileSaveDialog::kRename) == 0) Click(copyTo, CFileSaveDialog::kRename);
            copyTo.SetDlgItemText(CFileSaveDialog::kBaseName, "Card");
            copyTo.SetDlgItemText(CFileSaveDialog::kDigits, "3");
            Click(copyTo, CFileSaveDialog::kAccept);
            return -1;
        });
        Click(folders, CFoldersPage::kCopyButton);
        ASSERT_TRUE(fs::exists(copies + "/Card003.TIF"));

        Select(dialog, IndexOf(dialog, kPlugInCamera));
        Activate(dialog, 1);
        EXPECT_TRUE(shown(session) == (Naming{"Card", "3", "4"}))
            << shown(session).base << " " << shown(session).digits << " " << shown(session).start;
        EXPECT_TRUE(shown(session) == setUpOffers());
        // The next picture of the plug-in camera's session gets that name.
        auto* mode = session.Item<QComboBox>(CCapturePage::kSaveImagesCombo);
        mode->setCurrentIndex(1);
        emit mode->activated(1);
        Activate(dialog, 2);
        ShootWith(dialog, gen4, [&] { return fs::exists(destination + "/Card004.DCR"); });
        EXPECT_TRUE(fs::exists(destination + "/Card004.DCR")) << ::testing::PrintToString(FilesBelow(destination));
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// The Properties page shows where the camera saves its pictures as soon as it is shown again,
// after Save Images changed it.
TEST_F(InterfaceRoad, ThePropertiesPageShowsWhereTheCameraSavesAsSoonAsItIsShown) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Shot_*", 3, 1, 0);
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        CPropertiesPage* properties = nullptr;
        const auto showSaveToCard = [&] {
            Activate(dialog, 3);
            properties = dialog.PropertiesPage();
            const auto found = properties->Tree()->findItems("Save to card", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            properties->Tree()->setCurrentItem(found.front());
        };
        const auto chooseSaveImages = [&](int mode) {
            Activate(dialog, 1);
            auto* combo = dialog.CapturePage()->Item<QComboBox>(CCapturePage::kSaveImagesCombo);
            combo->setCurrentIndex(mode);
            emit combo->activated(mode);
        };
        ASSERT_NO_FATAL_FAILURE(showSaveToCard());
        EXPECT_EQ(properties->IsDlgButtonChecked(CPropertiesPage::kYes), 1) << "to the card";
        for (const int mode : {1, 0}) {
            SCOPED_TRACE(mode);
            chooseSaveImages(mode);
            Activate(dialog, 3);
            // No tick of the page's own refresh comes between.
            EXPECT_EQ(properties->IsDlgButtonChecked(CPropertiesPage::kYes), mode == 0 ? 1 : 0);
            EXPECT_EQ(properties->IsDlgButtonChecked(CPropertiesPage::kNo), mode == 0 ? 0 : 1);
        }
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

TEST_F(InterfaceRoad, AfterACameraSwitchShootToNamesTheFolderOfTheCameraChosen) {
    ASSERT_TRUE(gen4.Loaded());
    // Saving to the computer, and then to the card, where Shoot To names the folder chosen.
    SeedSaving("Shot_*", 3, 1, 1);
    RunProgram([&](CTethrixDlg& dialog) {
        CFoldersPage& folders = *dialog.FoldersPage();
        const auto shootTo = [&] { return folders.GetDlgItemText(CFoldersPage::kShootToButton); };
        for (const int mode : {1, 0}) {
            Activate(dialog, 1);
            auto* combo = dialog.CapturePage()->Item<QComboBox>(CCapturePage::kSaveImagesCombo);
            combo->setCurrentIndex(mode);
            emit combo->activated(mode);
            ASSERT_EQ(dialog.SaveImagesMode(), mode);
            Activate(dialog, 0);
            for (const char* camera : {kPlugInCamera, kSdkModel, kPlugInCamera}) {
                SCOPED_TRACE(std::string(camera) + " in mode " + std::to_string(mode));
                Select(dialog, IndexOf(dialog, camera));
                const std::string afterSwitch = shootTo();
                EXPECT_EQ(folders.GetDlgItemText(CFoldersPage::kCurrentFolderText),
                          dialog.CurrentCamera()->GetCurrentFolder());
                // The page shows what it shows when it is opened anew.
                Activate(dialog, 1);
                Activate(dialog, 0);
                EXPECT_EQ(afterSwitch, shootTo());
                EXPECT_NE(afterSwitch, FormatText(LoadUIString(59506).c_str(), ""));
            }
        }
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

TEST_F(InterfaceRoad, TheGermanInterfaceWritesTheCameraClockInGermanAndKeepsSaveImagesApartFromItsList) {
    ASSERT_TRUE(gen4.Loaded());
    Seed("German");
    RunProgram([&](CTethrixDlg& dialog) {
        Activate(dialog, 1);
        CCapturePage& session = *dialog.CapturePage();
        QLabel* label = LabelWithText(session, "Bilder speichern:");
        ASSERT_NE(label, nullptr) << "the German label";
        const QWidget* list = session.GetDlgItem(CCapturePage::kSaveImagesCombo);
        const int textEnd =
            label->x() + label->contentsRect().left() + label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_GE(list->x() - textEnd, DluX(4)) << "the label's text keeps the template's gap to its list";
        EXPECT_TRUE(Grab(session, "capture-session-page-de"));

        Activate(dialog, 4);
        const int32_t seconds = dialog.CurrentCamera()->GetTime();
        const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
        const QLocale german(QLocale::German, QLocale::Germany);
        EXPECT_EQ(dialog.InfoPage()->GetDlgItemText(CInfoPage::kClock),
                  (german.toString(time.date(), QLocale::LongFormat) + "  " + time.toString("HH:mm:ss")).toStdString());
        EXPECT_TRUE(Grab(*dialog.InfoPage(), "about-your-camera-page-de"));
    });
}

TEST_F(InterfaceRoad, TheJapaneseFileExistsQuestionBreaksItsLinesOnlyBetweenWords) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Shot_*", 3, 1, 2);
    Seed("Japanese");
    Names lines;
    int asked = 0;
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg& question) {
        ++asked;
        auto* message = question.Item<QLabel>(CFileExistsMsgDlg::kMessage);
        lines = uitest::WrappedLines(*message);
        EXPECT_TRUE(Grab(question, "file-exists-question-ja"));
        Click(question, CReplaceSaveAsDontSaveMsgDlg::kDontSaveButton);
        return -1;
    });
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_NO_FATAL_FAILURE(TakeAndPreview(dialog, gen4));
        std::ofstream(destination + "/Shot_001.DCR", std::ios::binary) << "an earlier picture";
        CCapturePreviewPage& page = *dialog.PreviewPage();
        Click(page, CCapturePreviewPage::kSaveButton);
        for (int i = 0; i < 5 && asked == 0; ++i) {
            gen4.Pump();
            Tick();
        }
        page.FinishCaptureSession();
    });
    ASSERT_EQ(asked, 1);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_NE(joined.find("Shot_001.DCR"), std::string::npos);
    // None of the lines cuts a word ("あ/ります").
    for (const std::string& line : lines) EXPECT_TRUE(uitest::EndsBetweenWords(line)) << line;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("あります") != std::string::npos;
    })) << ::testing::PrintToString(lines);
}

}  // namespace
