// Where a camera saves its pictures is set by the program at the boundaries of its handlers: a
// page's start, a camera switch (the user's choice, or the tick's once a camera went) and a
// dialog's answer. Here the camera refuses that setting, once or for good: the setting is asked
// again, or the photographer is told and the pages show what the camera does; every picture is
// saved or told, and every page is whole.
#include <gtest/gtest.h>

#include "tests/ui/road/RoadFixture.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"

namespace {

using namespace roadtest;
namespace fs = std::filesystem;
using namespace TethrixUi;

// The plug-in camera refuses the next write of a property's value, or every write.
constexpr char kRefuseOneWrite[] = "QLNXSetAttributeValue:1004=113x1";
constexpr char kRefuseEveryWrite[] = "QLNXSetAttributeValue:1004=113";
constexpr int kToCameraCard = 0;
constexpr int kAutomatic = 1;
constexpr int kManual = 2;

class SettingFaultRoad : public Road {
protected:
    // The plug-in camera starts saving to its card (`plugInSave` 1) or keeping its pictures in
    // its memory (0).
    explicit SettingFaultRoad(int plugInSave = 1) : Road(plugInSave) {}

    // The pictures saved in the destination (its files, not its folders).
    Names Saved() const {
        Names files;
        for (const std::string& name : FilesBelow(destination))
            if (name.find('/') == std::string::npos) files.push_back(name);
        return files;
    }
    void Shoot(CTethrixDlg& dialog, const std::function<bool()>& done) { ShootWith(dialog, gen4, done); }
    static QComboBox* SaveImagesCombo(CTethrixDlg& dialog) {
        return dialog.CapturePage()->Item<QComboBox>(CCapturePage::kSaveImagesCombo);
    }
    static void ChooseSaveImages(CTethrixDlg& dialog, int mode) {
        Activate(dialog, 1);
        QComboBox* combo = SaveImagesCombo(dialog);
        combo->setCurrentIndex(mode);
        emit combo->activated(mode);
    }
    // The message that `camera` did not take `wanted` and goes on with `kept`.
    static std::string Refused(const std::string& camera, int wanted, int kept) {
        return FormatText(LoadUIString(60121).c_str(), camera.c_str(), LoadUIString(50008 + wanted).c_str(),
                          LoadUIString(50008 + kept).c_str());
    }
    // The text of the plug-in camera's shooting folder in the Camera Folders tree, with its count.
    static std::string ShootingFolderItem(CTethrixDlg& dialog) {
        dialog.FoldersPage()->RefreshFolderTree();
        const auto found =
            dialog.FoldersPage()->Tree()->findItems("100TLX  (*)", Qt::MatchWildcard | Qt::MatchRecursive);
        return found.size() == 1 ? found.front()->text(0).toStdString() : std::string();
    }
    void ExpectNoMessage() {
        EXPECT_TRUE(sandbox.boxes.shown.empty()) << sandbox.boxes.shown.front().text;
        sandbox.boxes.shown.clear();
    }

    qlnxsim::SimPlugin gen4{"TLXGen4Body.dll"};
};

// The page's start: the Capture Preview page starts the plug-in camera's session in Automatic
// Save To Computer, and the camera refuses to save to the computer.
TEST_F(SettingFaultRoad, ARefusalAtThePagesStartIsAskedAgainAndEveryPictureIsSaved) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    ASSERT_EQ(gen4.Fault(kRefuseOneWrite), QLNX_OK);
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera) << "listed first, current from the start";
        ASSERT_TRUE(dialog.PreviewPage()->CaptureManager());
        ExpectNoMessage();
        EXPECT_EQ(dialog.SaveImagesMode(), kAutomatic);
        Activate(dialog, 2);
        for (size_t shot = 1; shot <= 3; ++shot) Shoot(dialog, [&] { return Saved().size() == shot; });
        EXPECT_EQ(Saved(), (Names{"Zeta_001.DCR", "Zeta_002.DCR", "Zeta_003.DCR"}));
        EXPECT_TRUE(CombosEnabled(dialog)) << "every picture's capture ended";
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// The camera refuses every setting for good, starting with its pictures going to its card or
// staying in its memory; Automatic Save To Computer is the mode at the start.
class RefusingCameraRoad : public SettingFaultRoad, public ::testing::WithParamInterface<int> {
protected:
    RefusingCameraRoad() : SettingFaultRoad(GetParam()) {}
    static bool KeepsItsPictures() { return GetParam() == 0; }
    // The pictures on the plug-in camera's card, as its folder shows them.
    static std::string CardFolderWith(int count) { return "100TLX  (" + std::to_string(count) + ")"; }
};

TEST_P(RefusingCameraRoad, AtThePagesStartSaveImagesShowsWhatTheCameraDoesAndEveryPictureGoesThere) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    ASSERT_EQ(gen4.Fault(kRefuseEveryWrite), QLNX_OK);
    const std::string name = KeepsItsPictures() ? "memory" : "card";
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        if (KeepsItsPictures()) {
            // The camera keeps its pictures in its memory, which is what Automatic needs.
            ExpectNoMessage();
        } else {
            const std::string told = Refused(kPlugInCamera, kAutomatic, kToCameraCard);
            EXPECT_EQ(sandbox.boxes.Texts(), Names{told});
            EXPECT_TRUE(GrabMessage(told, "refused-setting-message-" + name));
            sandbox.boxes.shown.clear();
        }
        const int shown = KeepsItsPictures() ? kAutomatic : kToCameraCard;
        Activate(dialog, 1);
        EXPECT_EQ(dialog.SaveImagesMode(), shown);
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), shown) << "Save Images shows what the camera does";
        EXPECT_TRUE(Grab(dialog, "refused-setting-shown-" + name));
        // Two pictures go where the page shows: the destination, or the camera's card.
        const std::string cardBefore = ShootingFolderItem(dialog);
        Activate(dialog, 2);
        Shoot(dialog, [&] { return Saved().size() == 1; });
        Shoot(dialog, [&] { return Saved().size() == 2; });
        EXPECT_EQ(Saved(), (KeepsItsPictures() ? Names{"Zeta_001.DCR", "Zeta_002.DCR"} : Names{}));
        EXPECT_EQ(ShootingFolderItem(dialog), KeepsItsPictures() ? cardBefore : CardFolderWith(2));
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();

        // Camera switches: a camera left keeping its pictures in its memory is told of once, and
        // coming back it goes on as before without a word.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Select(dialog, IndexOf(dialog, kSdkModel));
            if (KeepsItsPictures() && round == 0) {
                EXPECT_EQ(sandbox.boxes.Texts(), Names{FormatText(LoadUIString(60122).c_str(), kPlugInCamera)});
                sandbox.boxes.shown.clear();
            }
            ExpectNoMessage();
            Select(dialog, IndexOf(dialog, kPlugInCamera));
            ExpectNoMessage();
            EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), shown);
        }
        Activate(dialog, 2);
        Shoot(dialog, [&] { return Saved().size() == 3; });
        EXPECT_EQ(Saved().size(), KeepsItsPictures() ? 3u : 0u);
        ExpectNoMessage();
        if (KeepsItsPictures()) {
            dialog.PreviewPage()->FinishCaptureSession();
            ExpectNoMessage();
            return;
        }
        // Once the camera takes the setting again, Automatic saves the next picture.
        gen4.ClearFaults();
        ChooseSaveImages(dialog, kAutomatic);
        ExpectNoMessage();
        Activate(dialog, 2);
        Shoot(dialog, [&] { return !Saved().empty(); });
        EXPECT_EQ(Saved(), Names{"Zeta_001.DCR"});
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

INSTANTIATE_TEST_SUITE_P(EachStart, RefusingCameraRoad, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("KeepingPicturesInMemory")
                                                    : std::string("SavingToItsCard");
                         });

// The user's camera switch: the SDK's camera, chosen in Automatic Save To Computer, refuses to
// keep its pictures for the computer.
TEST_F(SettingFaultRoad, AnSdkCameraThatRefusesAutomaticSaveWhenChosenIsToldAndShownToSaveToItsCard) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Shot_*", 3, 1, kAutomatic);
    const std::string card = "TLX00042\\CARD0\\100TLX";
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        FireBus().AddFault(FireCamera(), simfire::CameraErrorOn(0xE5, 0x220000, 1000));
        Select(dialog, IndexOf(dialog, kSdkModel));
        const std::string camera = dialog.CurrentCameraName();
        EXPECT_EQ(sandbox.boxes.Texts(), Names{Refused(camera, kAutomatic, kToCameraCard)});
        sandbox.boxes.shown.clear();
        Activate(dialog, 1);
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kToCameraCard);
        const uint32_t before = CameraFiles(card);
        TakePictures(dialog, 1);
        Tick();
        Tick();
        EXPECT_TRUE(Saved().empty());
        EXPECT_GT(CameraFiles(card), before) << "the picture is on the card, as told";
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        // The camera that refuses leaves; the next test meets a new one.
        FireBus().Unplug(FireCamera());
        Tick();
        Tick();
        EXPECT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        ExpectNoMessage();
    });
}

// The tick's camera switch: the SDK's camera leaves the bus in the middle of a picture's
// transfer, and the tick that hears of it sets up the plug-in camera, which refuses its first
// setting once.
TEST_F(SettingFaultRoad, AfterAnUnplugMidTransferTheTickSetsUpTheOtherCameraWholeAndSavesItsPictures) {
    ASSERT_TRUE(gen4.Loaded());
    RunProgram([&](CTethrixDlg& dialog) {
        StartAutomaticSave(dialog);
        TakePictures(dialog, 2);
        FaultAtTheCopysFirstProgress(dialog, UnplugDuringARead());
        Tick();
        EXPECT_EQ(sandbox.boxes.Texts(), Names{InterruptedText("IMG_0001.TIF")}) << "the transfer was interrupted";
        EXPECT_TRUE(GrabMessage(InterruptedText("IMG_0001.TIF"), "unplug-mid-transfer-message"));
        sandbox.boxes.shown.clear();
        ASSERT_EQ(gen4.Fault(kRefuseOneWrite), QLNX_OK);
        Tick();
        Tick();
        ASSERT_EQ(dialog.CameraCombo()->count(), 1);
        EXPECT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        ASSERT_TRUE(dialog.PreviewPage()->CaptureManager()) << "the plug-in camera's session runs";
        ExpectNoMessage();

        // Every page shows the plug-in camera.
        Activate(dialog, 0);
        CFoldersPage& folders = *dialog.FoldersPage();
        const std::string shootingFolder = dialog.CurrentCamera()->GetCurrentFolder();
        ASSERT_FALSE(shootingFolder.empty());
        EXPECT_EQ(folders.GetDlgItemText(CFoldersPage::kShootToButton),
                  FormatText(LoadUIString(59506).c_str(), shootingFolder.c_str()));
        EXPECT_EQ(folders.GetDlgItemText(CFoldersPage::kCurrentFolderText), shootingFolder);
        EXPECT_FALSE(folders.Tree()->findItems("CARD0", Qt::MatchExactly).isEmpty()) << "the plug-in camera's card";
        Activate(dialog, 1);
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kAutomatic);

        Activate(dialog, 2);
        const size_t before = Saved().size();
        Shoot(dialog, [&] { return Saved().size() > before; });
        EXPECT_EQ(Saved().size(), before + 1) << "the plug-in camera's picture is saved";
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// A dialog's answer: the question about the picture that waits in Manual Save To Computer is
// answered Save, and then the camera refuses to save to its card.
TEST_F(SettingFaultRoad, ACameraThatRefusesTheModeChosenAfterTheSaveQuestionStaysInManualAndSavesEveryPicture) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Shot_*", 3, 1, kManual);
    int asked = 0;
    modal.On<CSaveDontSaveCancelMsgDlg>([&](CSaveDontSaveCancelMsgDlg& question) {
        ++asked;
        Click(question, CSaveDontSaveCancelMsgDlg::kSaveButton);
        return -1;
    });
    RunProgram([&](CTethrixDlg& dialog) {
        CCapturePreviewPage& page = *dialog.PreviewPage();
        const auto saveOffered = [&] { return page.GetDlgItem(CCapturePreviewPage::kSaveButton)->isEnabled(); };
        Activate(dialog, 2);
        Shoot(dialog, saveOffered);
        ASSERT_TRUE(saveOffered()) << "the picture waits for Save";

        ASSERT_EQ(gen4.Fault(kRefuseEveryWrite), QLNX_OK);
        ChooseSaveImages(dialog, kToCameraCard);
        EXPECT_EQ(asked, 1);
        for (int i = 0; i < 3 && Saved().empty(); ++i) {
            gen4.Pump();
            Tick();
        }
        EXPECT_EQ(Saved(), Names{"Shot_001.DCR"}) << "saved as answered";
        EXPECT_EQ(sandbox.boxes.Texts(), Names{Refused(kPlugInCamera, kToCameraCard, kManual)});
        sandbox.boxes.shown.clear();
        EXPECT_EQ(dialog.SaveImagesMode(), kManual);
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kManual);

        // The camera still keeps its pictures for the computer: the next one waits for Save.
        gen4.ClearFaults();
        Activate(dialog, 2);
        Shoot(dialog, saveOffered);
        ASSERT_TRUE(saveOffered());
        Click(page, CCapturePreviewPage::kSaveButton);
        for (int i = 0; i < 3 && Saved().size() < 2; ++i) {
            gen4.Pump();
            Tick();
        }
        EXPECT_EQ(Saved(), (Names{"Shot_001.DCR", "Shot_002.DCR"}));
        ExpectNoMessage();
        page.FinishCaptureSession();
    });
}

}  // namespace
