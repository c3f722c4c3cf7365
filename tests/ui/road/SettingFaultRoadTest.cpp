// Where a camera saves its pictures is set by the program at the boundaries of its handlers: a
// page's start, a camera switch (the user's choice, or the tick's once a camera went) and a
// dialog's answer. Here the camera refuses that setting, once or for good: the setting is asked
// again, or the photographer is told and the pages show what the camera does; every picture is
// saved or told, and every page is whole. A picture that arrives in the camera's memory is taken
// up whatever the program believed the camera did: after a refusal the camera could not tell
// about, after Save to card set in the camera's Properties, and on a fresh profile without a
// destination; those roads are grabbed in English and German.
#include <gtest/gtest.h>

#include "tests/ui/road/RoadFixture.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/pages/CameraSetting.h"
#include "ui/pages/PictureErrors.h"

namespace {

using namespace roadtest;
namespace fs = std::filesystem;
using namespace TethrixUi;

// The plug-in camera refuses the next write of a property's value (every write: kRefuseEveryWrite).
constexpr char kRefuseOneWrite[] = "QLNXSetAttributeValue:1004=113x1";
constexpr int kToCameraCard = 0;
constexpr int kAutomatic = 1;
constexpr int kManual = 2;

class SettingFaultRoad : public Road {
protected:
    // The plug-in camera starts saving to its card (`plugInSave` 1) or keeping its pictures in
    // its memory (0), with `plugInPictures` on its card.
    explicit SettingFaultRoad(int plugInSave = 1, int plugInPictures = 0) : Road(plugInSave, plugInPictures) {}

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
    // The pictures on the plug-in camera's card, as its folder shows them.
    static std::string CardFolderWith(int count) { return "100TLX  (" + std::to_string(count) + ")"; }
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

// A camera that keeps its pictures in its memory and refuses every setting.
class RefusingMemoryCameraRoad : public SettingFaultRoad {
protected:
    RefusingMemoryCameraRoad() : SettingFaultRoad(0) {}
};

// "Told once" lasts as long as the camera's connection: the camera that cannot go back to its
// card is told of at its first switch away, not at the next, and again once it was unplugged
// and plugged in again.
TEST_F(RefusingMemoryCameraRoad, ACameraThatCannotGoBackToItsCardIsToldOnceForEachConnection) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    ASSERT_EQ(gen4.Fault(kRefuseEveryWrite), QLNX_OK);
    const Names notBack = {FormatText(LoadUIString(60122).c_str(), kPlugInCamera)};
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        ExpectNoMessage();
        // The messages of a switch to the SDK's camera and back.
        const auto leaveAndComeBack = [&] {
            Select(dialog, IndexOf(dialog, kSdkModel));
            const Names told = sandbox.boxes.Texts();
            sandbox.boxes.shown.clear();
            Select(dialog, IndexOf(dialog, kPlugInCamera));
            ExpectNoMessage();
            return told;
        };
        EXPECT_EQ(leaveAndComeBack(), notBack);
        EXPECT_EQ(leaveAndComeBack(), Names{}) << "told once while it stays connected";

        ASSERT_EQ(gen4.RemoveCamera(kPlugInCamera), QLNX_OK);
        gen4.Pump();
        Tick();
        ASSERT_EQ(dialog.CurrentCameraName(), dialog.CurrentCamera()->GetName());
        ASSERT_NE(dialog.CurrentCameraName(), kPlugInCamera);
        ExpectNoMessage();
        ASSERT_EQ(gen4.AddCamera("name=\"TLX Zeta\" cards=1 save=0 size=240x160 clock=stop"), QLNX_OK);
        gen4.Pump();
        Tick();
        // The list is read again as it drops down.
        dialog.CameraCombo()->showPopup();
        dialog.CameraCombo()->hidePopup();
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        ExpectNoMessage();
        EXPECT_EQ(leaveAndComeBack(), notBack) << "told again for the camera's new connection";
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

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

// With two cameras in Automatic Save To Computer, each shutter of the plug-in camera holds the
// camera combo and Save Images until its picture has an outcome, whichever the camera gives: the
// picture stored on the card (the camera's button set so for one shot), a picture that cannot be
// read, no picture at all for two minutes, and the other camera unplugged.
// The program speaks the language of the test's parameter; the main window is grabbed as
// <build>/artifacts/shutter-<language>-<what>.png.
class ShutterOutcomeRoad : public SettingFaultRoad, public ::testing::WithParamInterface<const char*> {
protected:
    ShutterOutcomeRoad() : SettingFaultRoad(0, 3) { ProfileItemManager().WriteString(kLanguage, GetParam()); }
    static std::string Shot(const std::string& what) { return std::string("shutter-") + GetParam() + "-" + what; }
};

TEST_P(ShutterOutcomeRoad, EveryOutcomeOfAShutterInAutomaticSaveGivesTheCombosBack) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    // The camera's shutter with no picture after it.
    const auto shutterOnly = [&] { return gen4.Emit(kPlugInCamera, QLNX_EVENT_SHUTTER, nullptr, 0); };
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CameraCombo()->count(), 2);
        ExpectNoMessage();
        ASSERT_EQ(ShootingFolderItem(dialog), CardFolderWith(3));

        ASSERT_EQ(gen4.Shutter(kPlugInCamera, "store=card"), QLNX_OK);
        gen4.Pump();
        Tick();
        EXPECT_EQ(ShootingFolderItem(dialog), CardFolderWith(4)) << "the picture is on the card";
        EXPECT_TRUE(CombosEnabled(dialog)) << "a picture on the card ends its shutter";
        Activate(dialog, 1);
        EXPECT_TRUE(Grab(dialog, Shot("card-picture")));
        EXPECT_TRUE(Saved().empty());
        ExpectNoMessage();

        ASSERT_EQ(gen4.Fault(kFailEveryRead), QLNX_OK);
        ASSERT_EQ(gen4.Shutter(kPlugInCamera), QLNX_OK);
        gen4.Pump();
        Tick();
        gen4.ClearFaults();
        ASSERT_EQ(sandbox.boxes.shown.size(), 1u) << "the picture that could not be read is told";
        sandbox.boxes.shown.clear();
        EXPECT_TRUE(CombosEnabled(dialog)) << "a failure ends its shutter";

        ASSERT_EQ(shutterOnly(), QLNX_OK);
        gen4.Pump();
        Tick();
        EXPECT_FALSE(CombosEnabled(dialog)) << "held while the picture may come";
        EXPECT_TRUE(Grab(dialog, Shot("held")));
        for (int second = 1; second < 119; ++second) Tick();
        EXPECT_FALSE(CombosEnabled(dialog)) << "a long exposure may take this long";
        Tick();
        Tick();
        EXPECT_TRUE(CombosEnabled(dialog)) << "no news of the picture for two minutes";
        EXPECT_TRUE(Grab(dialog, Shot("after-two-minutes")));

        ASSERT_EQ(shutterOnly(), QLNX_OK);
        gen4.Pump();
        Tick();
        EXPECT_FALSE(CombosEnabled(dialog));
        FireBus().Unplug(FireCamera());
        Tick();
        Tick();
        ASSERT_EQ(dialog.CameraCombo()->count(), 1);
        EXPECT_TRUE(CombosEnabled(dialog)) << "with one camera left nothing else can be chosen";
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// In Automatic Save To Computer the destination folder went: the picture asks for another once,
// with the message that names the folder and the set-up; the set-up left as it was, the picture
// waits in the camera's memory, told by its name, and the folder made again saves it.
TEST_P(ShutterOutcomeRoad, APictureWhoseDestinationWentAsksForAnotherOnce) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    int setUps = 0;
    modal.On<CFileSaveDialog>([&](CFileSaveDialog&) {
        ++setUps;
        return 2;
    });
    RunProgram([&](CTethrixDlg& dialog) {
        ExpectNoMessage();
        fs::remove_all(destination);
        Activate(dialog, 2);
        Shoot(dialog, [&] { return sandbox.boxes.shown.size() >= 2; });
        EXPECT_EQ(setUps, 1) << "one set-up for one picture";
        EXPECT_EQ(sandbox.boxes.Texts(), (Names{FormatText(LoadUIString(60019).c_str(), destination.c_str()),
                                                PictureErrors::Text(10314, "SIM00004.DCR")}));
        sandbox.boxes.shown.clear();
        fs::create_directories(destination);
        Shoot(dialog, [&] { return Saved().size() == 2; });
        EXPECT_EQ(Saved(), (Names{"Zeta_001.DCR", "Zeta_002.DCR"})) << "the new picture, then the one that waited";
        EXPECT_EQ(setUps, 1);
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

INSTANTIATE_TEST_SUITE_P(InEnglishAndGerman, ShutterOutcomeRoad, ::testing::Values("English", "German"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The camera of `make run`'s studio: it keeps its pictures in its memory, and its card holds
// three; the program speaks the language of the test's parameter. The windows and messages are
// grabbed as <build>/artifacts/memory-<road>-<language>-<what>.png.
class MemoryPictureRoad : public SettingFaultRoad, public ::testing::WithParamInterface<const char*> {
protected:
    MemoryPictureRoad() : SettingFaultRoad(0, 3) { ProfileItemManager().WriteString(kLanguage, GetParam()); }

    static std::string Shot(const std::string& road, const std::string& what) {
        return "memory-" + road + "-" + GetParam() + "-" + what;
    }
    // The messages shown, as expected, each grabbed; then none is left.
    void ExpectTold(const Names& told, const std::string& road, const std::string& what) {
        EXPECT_EQ(sandbox.boxes.Texts(), told);
        for (size_t i = 0; i < told.size() && i < sandbox.boxes.shown.size(); ++i) {
            EXPECT_TRUE(GrabMessage(told[i], Shot(road, what + std::to_string(i + 1))));
        }
        sandbox.boxes.shown.clear();
    }
    void GrabSaveImages(CTethrixDlg& dialog, const std::string& road, const std::string& what) {
        Activate(dialog, 1);
        EXPECT_TRUE(Grab(dialog, Shot(road, what)));
    }
    // Take Picture until a message comes or the picture is saved.
    void ShootUntilTold(CTethrixDlg& dialog, size_t saved) {
        Shoot(dialog, [&] { return !sandbox.boxes.shown.empty() || Saved().size() > saved; });
    }
    // Save to card set to Yes or No in the camera's Properties, and applied.
    static void ApplySaveToCard(CTethrixDlg& dialog, bool yes) {
        Activate(dialog, 3);
        CPropertiesPage& properties = *dialog.PropertiesPage();
        const auto found = properties.Tree()->findItems("Save to card", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        properties.Tree()->setCurrentItem(found.front());
        Click(properties, yes ? CPropertiesPage::kYes : CPropertiesPage::kNo);
        Click(properties, CPropertiesPage::kApply);
    }
};

// The camera refuses every setting, and no setting of it can be read: the program does not claim
// to know where the camera keeps its pictures. Each picture that arrives in its memory shows it:
// Save Images follows, each picture is told by its name, and all of them are saved once the
// camera can be read again.
TEST_P(MemoryPictureRoad, ARefusalTheCameraCannotTellAboutClaimsNothingAndEveryPictureInItsMemoryIsToldThenSaved) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    ASSERT_EQ(gen4.Fault(kRefuseEveryWrite), QLNX_OK);
    ASSERT_EQ(gen4.Fault(kFailEveryRead), QLNX_OK);
    const std::string road = "unknown";
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        ExpectTold({SaveModeRefusedText(kPlugInCamera, kAutomatic, kToCameraCard, false)}, road, "refused");
        Activate(dialog, 1);
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kToCameraCard);
        const std::string card = ShootingFolderItem(dialog);
        EXPECT_EQ(card, CardFolderWith(3));
        EXPECT_EQ(dialog.FoldersPage()->GetDlgItemText(CFoldersPage::kShootToButton), LoadUIString(60134))
            << "a folder that cannot be read is named as none, not as an empty one";

        Activate(dialog, 2);
        ShootUntilTold(dialog, 0);
        ExpectTold({SaveModeTakenUpText(kPlugInCamera, kAutomatic), PictureErrors::Text(10008, "SIM00004.DCR")}, road,
                   "first-picture");
        ShootUntilTold(dialog, 0);
        ExpectTold({PictureErrors::Text(10008, "SIM00005.DCR")}, road, "second-picture");
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kAutomatic) << "Save Images shows where they go";
        EXPECT_EQ(ShootingFolderItem(dialog), card) << "no picture went to the card";
        EXPECT_TRUE(Saved().empty());
        GrabSaveImages(dialog, road, "shown");

        // The camera can be read again: the next picture brings the two that waited, first.
        gen4.ClearFaults();
        Activate(dialog, 2);
        Shoot(dialog, [&] { return Saved().size() == 3; });
        EXPECT_EQ(Saved(), (Names{"Zeta_001.DCR", "Zeta_002.DCR", "Zeta_003.DCR"}));
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// To Camera Card, and the photographer sets Save to card to No in the camera's Properties: the
// pages show what the camera does at once, and every picture of its memory is saved.
TEST_P(MemoryPictureRoad, SaveToCardSetToNoInPropertiesShowsAutomaticSaveAndSavesEveryPicture) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kToCameraCard);
    const std::string road = "properties";
    RunProgram([&](CTethrixDlg& dialog) {
        ExpectNoMessage();
        Activate(dialog, 3);
        CPropertiesPage& properties = *dialog.PropertiesPage();
        const auto found = properties.Tree()->findItems("Save to card", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        properties.Tree()->setCurrentItem(found.front());
        Click(properties, CPropertiesPage::kNo);
        Click(properties, CPropertiesPage::kApply);
        ExpectTold({SaveModeTakenUpText(kPlugInCamera, kAutomatic)}, road, "applied");
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kAutomatic);
        const std::string card = ShootingFolderItem(dialog);
        GrabSaveImages(dialog, road, "shown");

        Activate(dialog, 2);
        Shoot(dialog, [&] { return Saved().size() == 1; });
        Shoot(dialog, [&] { return Saved().size() == 2; });
        EXPECT_EQ(Saved(), (Names{"Zeta_001.DCR", "Zeta_002.DCR"}));
        EXPECT_EQ(ShootingFolderItem(dialog), card);
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// A fresh profile, and a camera that refuses to save to its card: no destination exists, so its
// pictures wait in its memory, each told by its name, until one is chosen; no set-up opens
// unasked, and the destination chosen gets the picture that waited.
TEST_P(MemoryPictureRoad, OnAFreshProfileAPictureThatWaitsForADestinationIsToldAndSavedOnceOneIsChosen) {
    ASSERT_TRUE(gen4.Loaded());
    ASSERT_EQ(gen4.Fault(kRefuseEveryWrite), QLNX_OK);
    const std::string road = "fresh";
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        ExpectTold({Refused(kPlugInCamera, kToCameraCard, kAutomatic) + "\n\n" + LoadUIString(60130)}, road, "refused");
        Activate(dialog, 1);
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kAutomatic);
        EXPECT_EQ(dialog.CapturePage()->DestinationText(), "");
        GrabSaveImages(dialog, road, "shown");

        Activate(dialog, 2);
        ShootUntilTold(dialog, 0);
        ExpectTold({PictureErrors::Text(10314, "SIM00004.DCR")}, road, "picture");
        EXPECT_TRUE(Saved().empty());

        modal.On<CFileSaveDialog>([this](CFileSaveDialog& setUp) {
            setUp.ShowFolder(destination);
            Click(setUp, CFileSaveDialog::kAccept);
            return -1;
        });
        Activate(dialog, 1);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
        EXPECT_EQ(Saved(), Names{"SIM00004.DCR"}) << "the picture that waited";
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        // Left, the camera keeps its pictures in its memory still, which is told.
        dialog.PreviewPage()->FinishCaptureSession();
        ExpectTold({FormatText(LoadUIString(60122).c_str(), kPlugInCamera)}, road, "left");
    });
}

// A fresh profile, and Save to card set to No in the camera's Properties: no destination is
// chosen, so each picture waits in the camera's memory, told by its name. A set-up left as it was
// changes nothing and tells nothing again; the destination chosen then gets every picture that
// waited, the first of them too, and none is left in the camera's memory when the session ends.
TEST_P(MemoryPictureRoad, EveryPictureThatWaitedForADestinationIsSavedOnceOneIsChosen) {
    ASSERT_TRUE(gen4.Loaded());
    for (const int waiting : {2, 3}) {
        SCOPED_TRACE(std::to_string(waiting) + " pictures waiting");
        const std::string road = "waiting-" + std::to_string(waiting);
        // A fresh profile each time: no destination, To Camera Card.
        ProfileItemManager().WriteString(kCaptureCopyToPath, "");
        ProfileItemManager().WriteInt(kSaveImagesMode, kToCameraCard);
        fs::remove_all(destination);
        fs::create_directories(destination);
        RunProgram([&](CTethrixDlg& dialog) {
            ExpectNoMessage();
            ApplySaveToCard(dialog, false);
            ExpectTold({SaveModeTakenUpText(kPlugInCamera, kAutomatic) + "\n\n" + LoadUIString(60130)}, road,
                       "applied");
            Activate(dialog, 2);
            Names pictures;
            for (int i = 0; i < waiting; ++i) {
                ShootUntilTold(dialog, 0);
                ASSERT_EQ(sandbox.boxes.shown.size(), 1u);
                const std::string told = sandbox.boxes.shown.front().text;
                const std::string name = told.substr(told.find("SIM"), 12);
                pictures.push_back(name);
                ExpectTold({PictureErrors::Text(10314, name)}, road, "picture" + std::to_string(i + 1));
            }
            EXPECT_TRUE(Saved().empty());
            for (const std::string& name : pictures) EXPECT_TRUE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + name));

            // Set Up... cancelled: the pictures were told to wait, and wait without a word.
            modal.On<CFileSaveDialog>([](CFileSaveDialog&) { return 2; });
            Activate(dialog, 1);
            Click(*dialog.CapturePage(), CCapturePage::kSetUp);
            ExpectNoMessage();
            EXPECT_TRUE(Saved().empty());

            modal.On<CFileSaveDialog>([this](CFileSaveDialog& setUp) {
                setUp.ShowFolder(destination);
                Click(setUp, CFileSaveDialog::kAccept);
                return -1;
            });
            Click(*dialog.CapturePage(), CCapturePage::kSetUp);
            EXPECT_EQ(Saved(), pictures) << "every picture that waited";
            GrabSaveImages(dialog, road, "saved");
            EXPECT_TRUE(CombosEnabled(dialog));
            ExpectNoMessage();
            dialog.PreviewPage()->FinishCaptureSession();
            ExpectNoMessage();
            for (const std::string& name : pictures) {
                EXPECT_FALSE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + name)) << name << " saved, and gone";
            }
        });
    }
}

// The camera's own menu turns saving to its card on, in Automatic Save To Computer with two
// cameras: Save Images follows at once and says so, the next picture goes to the card and holds
// nothing; the menu turns it off again, and Save Images goes back to Automatic Save To Computer,
// which saves the next picture.
TEST_P(MemoryPictureRoad, SaveImagesFollowsTheCamerasOwnMenuBothWays) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kAutomatic);
    const std::string road = "body";
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CameraCombo()->count(), 2) << "two cameras";
        ExpectNoMessage();
        Activate(dialog, 2);
        Shoot(dialog, [&] { return Saved().size() == 1; });
        EXPECT_EQ(Saved(), Names{"Zeta_001.DCR"});
        EXPECT_TRUE(CombosEnabled(dialog));
        const std::string card = ShootingFolderItem(dialog);
        EXPECT_EQ(card, CardFolderWith(3));

        ASSERT_EQ(gen4.SetProperty(kPlugInCamera, "saveEnable", "1"), QLNX_OK);
        gen4.Pump();
        Tick();
        ExpectTold({SaveModeTakenUpText(kPlugInCamera, kToCameraCard)}, road, "to-card");
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kToCameraCard) << "Save Images follows the camera";
        GrabSaveImages(dialog, road, "to-card-shown");
        Activate(dialog, 2);
        Shoot(dialog, [&] { return ShootingFolderItem(dialog) == CardFolderWith(4); });
        EXPECT_EQ(ShootingFolderItem(dialog), CardFolderWith(4)) << "the picture went to the card";
        EXPECT_EQ(Saved(), Names{"Zeta_001.DCR"});
        EXPECT_TRUE(CombosEnabled(dialog)) << "a picture on the card holds nothing";
        ExpectNoMessage();

        ASSERT_EQ(gen4.SetProperty(kPlugInCamera, "saveEnable", "0"), QLNX_OK);
        gen4.Pump();
        Tick();
        ExpectTold({SaveModeTakenUpText(kPlugInCamera, kAutomatic)}, road, "to-memory");
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kAutomatic);
        GrabSaveImages(dialog, road, "to-memory-shown");
        Activate(dialog, 2);
        Shoot(dialog, [&] { return Saved().size() == 2; });
        EXPECT_EQ(Saved(), (Names{"Zeta_001.DCR", "Zeta_002.DCR"}));
        EXPECT_TRUE(CombosEnabled(dialog));
        ExpectNoMessage();
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// Manual Save To Computer, and Save to card set to Yes, then No in the camera's Properties: the
// session goes to the card and back to Manual, the mode the photographer chose, so that the next
// picture waits for Save instead of being saved unseen.
TEST_P(MemoryPictureRoad, ManualSaveIsKeptAcrossSaveToCardYesThenNo) {
    ASSERT_TRUE(gen4.Loaded());
    SeedSaving("Zeta_*", 3, 1, kManual);
    const std::string road = "manual";
    RunProgram([&](CTethrixDlg& dialog) {
        ExpectNoMessage();
        ApplySaveToCard(dialog, true);
        ExpectTold({SaveModeTakenUpText(kPlugInCamera, kToCameraCard)}, road, "yes");
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kToCameraCard);
        ApplySaveToCard(dialog, false);
        ExpectTold({SaveModeTakenUpText(kPlugInCamera, kManual)}, road, "no");
        EXPECT_EQ(SaveImagesCombo(dialog)->currentIndex(), kManual) << "the mode chosen, not Automatic";
        GrabSaveImages(dialog, road, "shown");

        Activate(dialog, 2);
        CCapturePreviewPage& page = *dialog.PreviewPage();
        const auto saveOffered = [&] { return page.GetDlgItem(CCapturePreviewPage::kSaveButton)->isEnabled(); };
        Shoot(dialog, saveOffered);
        EXPECT_TRUE(saveOffered()) << "the picture waits for Save";
        EXPECT_TRUE(Saved().empty()) << "nothing saved unseen";
        EXPECT_TRUE(Grab(dialog, Shot(road, "waiting")));
        Click(page, CCapturePreviewPage::kSaveButton);
        EXPECT_EQ(Saved(), Names{"Zeta_001.DCR"});
        ExpectNoMessage();
        page.FinishCaptureSession();
    });
}

INSTANTIATE_TEST_SUITE_P(InEnglishAndGerman, MemoryPictureRoad, ::testing::Values("English", "German"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
