// The interface as the photographer reads it: where a choice of folder starts on a new profile,
// and Shoot To after a camera switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/ui/road/RoadFixture.h"

namespace {

using namespace roadtest;
namespace fs = std::filesystem;
using namespace tethrix::ui;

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

class InterfaceRoad : public Road {
protected:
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

}  // namespace
