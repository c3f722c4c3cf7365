// The program as its user meets it, in process, on a studio with one camera of each kind: the
// SDK's IEEE-1394 camera "TLXB2C", the plug-in camera "TLX Zeta" and a SCSI camera "TLXE3".
// The real start-up runs the main dialog, whose script takes the user's steps; the main
// dialog's one-second tick runs on the fake clock. The application never opens the SCSI
// camera. The pages are grabbed into <build>/artifacts/. The last tests run on the default
// studio of `make run`, from a profile that was never set up.
#include <gtest/gtest.h>
#include "tests/ui/road/RoadFixture.h"

namespace {

using namespace roadtest;
namespace fs = std::filesystem;
using namespace TethrixUi;

TEST_F(Road, AutomaticSaveCopiesTheSdkCamerasPicturesUnderTheTemplateAndEmptiesItsMemory) {
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CameraCombo()->count(), 2) << "the SCSI camera is never listed";
        ASSERT_GE(IndexOf(dialog, kPlugInCamera), 0);
        ASSERT_GE(IndexOf(dialog, kSdkModel), 0);
        Select(dialog, IndexOf(dialog, kSdkModel));
        Activate(dialog, 1);
        auto* mode = dialog.CapturePage()->Item<CDisabledItemComboBox>(CCapturePage::kSaveImagesCombo);
        EXPECT_FALSE(mode->IsItemEnabled(2)) << "Manual Save To Computer is greyed";

        StartAutomaticSave(dialog);
        EXPECT_TRUE(sandbox.boxes.shown.empty()) << sandbox.boxes.shown.front().text;
        TakePictures(dialog, 2);
        const Bytes first = CameraFile(std::string(kMemory) + "\\IMG_0001.TIF");
        const Bytes second = CameraFile(std::string(kMemory) + "\\IMG_0002.TIF");
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        for (int tick = 0; tick < 3 && FilesBelow(destination).size() < 2; ++tick) Tick();
        EXPECT_EQ(FilesBelow(destination), (Names{"IMG_0007.TIF", "IMG_0008.TIF"}));
        EXPECT_EQ(ReadFile(destination + "/IMG_0007.TIF"), first);
        EXPECT_EQ(ReadFile(destination + "/IMG_0008.TIF"), second);
        EXPECT_EQ(CameraFiles(kMemory), 0u) << "the copied pictures left the camera";
        const auto& sounds = sandbox.sound.calls;
        const auto plays = std::count(sounds.begin(), sounds.end(), "play ./sounds/belltree.wav");
        EXPECT_EQ(plays, 2);
        Tick();
        Tick();
        EXPECT_TRUE(sandbox.boxes.shown.empty());
        EXPECT_TRUE(Grab(*dialog.CapturePage(), "capture-session-page"));
        ExpectTheScsiCameraUntouched();
    });
    int32_t next = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, next);
    EXPECT_EQ(next, 9);
}

TEST_F(Road, TheRunningNumberGoesOnAcrossCameraSwitchesAndARestartAndNoPictureIsReplaced) {
    // Automatic save with renaming from 7, on both cameras in turn: the plug-in camera's
    // capture session and the SDK camera's copy engine name their pictures from one number.
    SeedSaving("IMG_*", 4, 7, 1);
    qlnxsim::SimPlugin gen4{"TLXGen4Body.dll"};
    ASSERT_TRUE(gen4.Loaded());
    // A question would mean a name already taken; it is counted and dismissed.
    int questions = 0;
    modal.On<CSaveMsgDlg>([&](CSaveMsgDlg&) {
        ++questions;
        return 2;
    });
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg&) {
        ++questions;
        return 2;
    });

    // Every saved picture with its bytes: none may change or vanish afterwards.
    std::map<std::string, Bytes> saved;
    const auto pictures = [&] {
        Names names;
        for (const std::string& name : FilesBelow(destination))
            if (name.find('/') == std::string::npos) names.push_back(name);
        return names;
    };
    const auto expectEarlierPicturesKept = [&] {
        for (const auto& [name, bytes] : saved) EXPECT_EQ(ReadFile(destination + "/" + name), bytes) << name;
    };
    const auto keep = [&] {
        for (const std::string& name : pictures()) saved.emplace(name, ReadFile(destination + "/" + name));
    };
    const auto shootUntil = [&](CTethrixDlg& dialog, const std::string& expected) {
        const size_t before = pictures().size();
        Click(dialog, CTethrixDlg::kTakePicture);
        dialog.CurrentCamera()->GetTime();
        for (int i = 0; i < 8 && pictures().size() == before; ++i) {
            gen4.Pump();
            Tick();
        }
        const Names now = pictures();
        EXPECT_EQ(now.size(), before + 1) << ::testing::PrintToString(now);
        EXPECT_NE(std::find(now.begin(), now.end(), expected), now.end()) << ::testing::PrintToString(now);
        expectEarlierPicturesKept();
        keep();
    };

    RunProgram([&](CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        Activate(dialog, 2);
        ASSERT_TRUE(dialog.PreviewPage()->CaptureManager());
        shootUntil(dialog, "IMG_0007.DCR");
        // A look at the other camera and straight back: its engine started and stopped meanwhile.
        Select(dialog, IndexOf(dialog, kSdkModel));
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        shootUntil(dialog, "IMG_0008.DCR");

        Select(dialog, IndexOf(dialog, kSdkModel));
        Activate(dialog, 1);
        ASSERT_TRUE(dialog.CapturePage()->Engine() && dialog.CapturePage()->Engine()->IsRunning());
        shootUntil(dialog, "IMG_0009.TIF");
        EXPECT_EQ(dialog.CapturePage()->GetDlgItemText(CCapturePage::kStartText), "10");

        Select(dialog, IndexOf(dialog, kPlugInCamera));
        Activate(dialog, 2);
        shootUntil(dialog, "IMG_0010.DCR");
        // The user closes the program with the plug-in camera's session running.
        dialog.OnClose();
    });
    // The program starts again: the SDK camera goes on from 11.
    RunProgram([&](CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kSdkModel));
        Activate(dialog, 1);
        EXPECT_EQ(dialog.CapturePage()->GetDlgItemText(CCapturePage::kStartText), "11");
        shootUntil(dialog, "IMG_0011.TIF");
    });
    EXPECT_EQ(questions, 0) << "no picture met a name already taken";
    expectEarlierPicturesKept();
    EXPECT_EQ(pictures(), (Names{"IMG_0007.DCR", "IMG_0008.DCR", "IMG_0009.TIF", "IMG_0010.DCR", "IMG_0011.TIF"}));
    int32_t next = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, next);
    EXPECT_EQ(next, 12);
}

TEST_F(Road, ThePlugInCamerasShootingFolderIsCopiedAndExactlyTheCopiedFilesLeaveTheCard) {
    namespace reg = Platform::registry;
    reg::HKey key = 0;
    ASSERT_EQ(
        reg::RegCreateKeyEx(reg::kHkeyClassesRoot, LoadEnglishString(59907).c_str(), reg::kKeyAllAccess, &key, nullptr),
        0);
    const std::string server = "/usr/bin/imagora";
    reg::RegSetValueEx(key, nullptr, reg::kRegSz, reinterpret_cast<const uint8_t*>(server.c_str()),
                       uint32_t(server.size() + 1));
    reg::RegCloseKey(key);
    qlnxsim::SimPlugin gen4("TLXGen4Body.dll");
    ASSERT_TRUE(gen4.Loaded());
    const std::string shootingFolder = "CARD0/DCIM/100TLX";
    RunProgram([&](CTethrixDlg& dialog) {
        gen4.SetDelivery(false);
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        ASSERT_EQ(gen4.Shutter(kPlugInCamera), QLNX_OK);
        ASSERT_EQ(gen4.Shutter(kPlugInCamera), QLNX_OK);
        gen4.Pump();
        Tick();
        dialog.FoldersPage()->RefreshFolderTree();
        Activate(dialog, 0);
        CFoldersPage& page = *dialog.FoldersPage();
        QTreeWidgetItem* selected = page.Tree()->currentItem();
        ASSERT_NE(selected, nullptr) << "the shooting folder is selected";
        EXPECT_EQ(selected->text(0).toStdString(), "100TLX  (2)");
        EXPECT_TRUE(page.GetDlgItem(CFoldersPage::kCopyButton)->isEnabled());
        page.Item<QCheckBox>(CFoldersPage::kDeleteAfterCopying)->setChecked(true);
        page.Item<QCheckBox>(CFoldersPage::kOpenContactSheet)->setChecked(true);
        EXPECT_TRUE(Grab(page, "camera-folders-page"));

        modal.On<CFileSaveDialog>([this](CFileSaveDialog& copyTo) {
            copyTo.ShowFolder(destination);
            Click(copyTo, CFileSaveDialog::kAccept);
            return -1;
        });
        Click(page, CFoldersPage::kCopyButton);
        EXPECT_TRUE(sandbox.boxes.shown.empty()) << sandbox.boxes.shown.front().text;
        const Names copied = FilesBelow(destination);
        ASSERT_EQ(copied.size(), 2u);
        for (const std::string& name : copied) {
            EXPECT_FALSE(gen4.FileExists(kPlugInCamera, shootingFolder + "/" + name)) << name << " left the card";
        }
        EXPECT_EQ(browser, Names{destination}) << "the contact sheet";

        // A third picture, taken after the copy, stays on the card.
        ASSERT_EQ(gen4.Shutter(kPlugInCamera), QLNX_OK);
        gen4.Pump();
        Tick();
        Tick();
        EXPECT_TRUE(sandbox.boxes.shown.empty());
    });
}

TEST_F(Road, TheSdkCamerasCardFolderIsCopiedWithItsSoundAndLeavesTheCard) {
    // The SDK's cameras show one level of folders below each card: the charts lie there.
    const std::string folder = "TLX00042\\CARD0\\100TLX";
    RunProgram([&](CTethrixDlg& dialog) {
        CopyTheSdkCardFolderAndDelete(dialog);
        Names images;
        for (const std::string& name : FilesBelow(destination)) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".TIF") images.push_back(name);
        }
        EXPECT_EQ(images.size(), 3u) << ::testing::PrintToString(FilesBelow(destination));
        EXPECT_EQ(CameraFiles(folder), 0u) << "every copied chart and its sound left the card";
        ExpectTheScsiCameraUntouched();
    });
}

// The destination holds a picture of another card under the name of this card's second picture,
// and the photographer skips that picture: it was not saved, so it stays on the card, and only
// the two pictures saved leave it, the first with its note.
TEST_F(Road, DeleteFromCardAfterCopyingLeavesThePictureTheCopySkippedOnTheCard) {
    const std::string folder = "TLX00042\\CARD0\\100TLX";
    const std::string taken = "TLX_0002.TIF";
    std::ofstream(destination + "/" + taken) << "a picture of another card";
    std::vector<std::string> asked;
    FileExistsDialogRunner() = [&](const FileExistsQuestion& question, PictavelCore::FilePathSpec&) {
        asked.push_back(question.fileName);
        return CFileExistsMsgDlg::kDontSave;
    };
    RunProgram([&](CTethrixDlg& dialog) {
        // The card as the studio starts it, whatever an earlier test of the program took from it:
        // three pictures, the first with its note.
        FireBus().WithCamera(FireCamera(), [&](simfire::SimFireCamera& camera) {
            camera.Fs().EmptyFolder(folder);
            const auto when = uint32_t(Platform::WallSeconds());
            camera.Fs().PutFile(folder + "\\TLX_0001.TIF", Bytes(1500, 1), when - 30);
            camera.Fs().PutFile(folder + "\\TLX_0001.WAV", Bytes(300, 2), when - 25);
            camera.Fs().PutFile(folder + "\\" + taken, Bytes(1600, 3), when - 20);
            camera.Fs().PutFile(folder + "\\TLX_0003.TIF", Bytes(1700, 4), when - 10);
        });
        const Bytes skipped = CameraFile(folder + "\\" + taken);
        CopyTheSdkCardFolderAndDelete(dialog);
        EXPECT_EQ(asked, Names{taken});
        EXPECT_EQ(FilesBelow(destination), (Names{"TLX_0001.TIF", "TLX_0001.WAV", taken, "TLX_0003.TIF"}));
        const std::string other = "a picture of another card";
        EXPECT_EQ(ReadFile(destination + "/" + taken), Bytes(other.begin(), other.end()));
        EXPECT_EQ(CameraFiles(folder), 1u) << "only the skipped picture stays on the card";
        EXPECT_EQ(CameraFile(folder + "\\" + taken), skipped);
    });
    FileExistsDialogRunner() = nullptr;
}

// Copy... of a card folder into a destination whose disk is full: the message names the
// destination and its full disk, and every picture stays on the card.
TEST_F(Road, ACardFolderCopyIntoAFullDestinationNamesTheDestinationAndItsFullDisk) {
    const std::string folder = "TLX00042\\CARD0\\100TLX";
    RunProgram([&](CTethrixDlg& dialog) {
        FireBus().WithCamera(FireCamera(), [&](simfire::SimFireCamera& camera) {
            camera.Fs().EmptyFolder(folder);
            camera.Fs().PutFile(folder + "\\TLX_0001.TIF", Bytes(1500, 1), uint32_t(Platform::WallSeconds()));
        });
        ASSERT_TRUE(SelectCardFolder(dialog, kSdkModel, "100TLX  (1)"));
        CFoldersPage& page = *dialog.FoldersPage();
        modal.On<CFileSaveDialog>([this](CFileSaveDialog& copyTo) {
            copyTo.ShowFolder(destination);
            Click(copyTo, CFileSaveDialog::kAccept);
            return -1;
        });
        {
            Platform::ScopedFsFault full(Platform::FsOp::kWrite, ENOSPC, {}, 1000);
            Click(page, CFoldersPage::kCopyButton);
        }
        const std::string told = FormatText(LoadUIString(60132).c_str(), destination.c_str());
        EXPECT_EQ(sandbox.boxes.Texts(), Names{told});
        EXPECT_TRUE(GrabMessage(told, "copy-into-full-destination-message"));
        sandbox.boxes.shown.clear();
        EXPECT_TRUE(FilesBelow(destination).empty()) << "no partial file, no temporary folder";
        EXPECT_EQ(CameraFiles(folder), 1u) << "the picture stays on the card";
    });
}

TEST_F(Road, AnAppliedPropertyReachesThePlugInCameraAndSynchronizeSetsItsClock) {
    sandbox.clock.SetWallSeconds(1721048707);
    uitest::TzScope berlin("Europe/Berlin");
    RunProgram([&](CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        Activate(dialog, 3);
        CPropertiesPage& properties = *dialog.PropertiesPage();
        const auto found = properties.Tree()->findItems("Pictures in memory", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        properties.Tree()->setCurrentItem(found.front());
        EXPECT_EQ(properties.GetDlgItemText(CPropertiesPage::kLimits), "Minimum:  1,    Maximum:  16");
        properties.SetDlgItemText(CPropertiesPage::kNumber, "9");
        Click(properties, CPropertiesPage::kApply);
        EXPECT_TRUE(Grab(properties, "properties-page"));
        const OrxRef<TethrixCore::Property> memory = dialog.CurrentCamera()->GetProperty("maxMemoryImages");
        ASSERT_TRUE(memory);
        ASSERT_TRUE(memory->Refresh(1));
        int32_t value = 0;
        ASSERT_TRUE(memory->GetIntValue(value));
        EXPECT_EQ(value, 9) << "read back from the camera";

        Activate(dialog, 4);
        CInfoPage& info = *dialog.InfoPage();
        const std::time_t now = std::time_t(Platform::WallSeconds());
        Click(info, CInfoPage::kSynchronize);
        std::tm local{};
        localtime_r(&now, &local);
        EXPECT_EQ(dialog.CurrentCamera()->GetTime(), int32_t(timegm(&local)));
        std::string clock;
        ASSERT_TRUE(CameraClockText(int32_t(timegm(&local)), clock));
        EXPECT_EQ(info.GetDlgItemText(CInfoPage::kClock), clock);
        EXPECT_TRUE(Grab(info, "about-your-camera-page"));
        EXPECT_TRUE(sandbox.boxes.shown.empty()) << sandbox.boxes.shown.front().text;

        modal.On<CTethrixPrefs>([](CTethrixPrefs& preferences) {
            EXPECT_TRUE(Grab(preferences, "preferences"));
            return 2;
        });
        Click(dialog, CTethrixDlg::kPreferences);
    });
}

TEST_F(Road, ADestinationRemovedAndAFullDiskGiveTheirMessagesAndLoseNothing) {
    RunProgram([&](CTethrixDlg& dialog) {
        StartAutomaticSave(dialog);
        fs::remove_all(destination);
        TakePictures(dialog, 1);
        Tick();
        ASSERT_EQ(sandbox.boxes.shown.size(), 1u);
        const std::string removedMessage = sandbox.boxes.shown[0].text;
        EXPECT_FALSE(fs::exists(destination)) << "nothing was made in its place";
        EXPECT_EQ(CameraFiles(kMemory), 1u) << "the picture stays on the camera";
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));

        fs::create_directories(destination);
        sandbox.boxes.shown.clear();
        {
            Platform::ScopedFsFault full(Platform::FsOp::kWrite, ENOSPC, {}, 1000);
            TakePictures(dialog, 1);
            Tick();
        }
        EXPECT_EQ(sandbox.boxes.Texts(), Names{LoadUIString(60022)});
        EXPECT_TRUE(FilesBelow(destination).empty()) << "no partial file, no temporary folder";
        EXPECT_EQ(CameraFiles(kMemory), 2u);

        sandbox.boxes.shown.clear();
        TakePictures(dialog, 1);
        Tick();
        EXPECT_EQ(FilesBelow(destination).size(), 3u) << "with room again, every picture is copied";
        EXPECT_EQ(CameraFiles(kMemory), 0u);
        EXPECT_TRUE(sandbox.boxes.shown.empty());
        RecordProperty("removed destination message", removedMessage);
    });
}

TEST_F(Road, ACameraUnpluggedDuringACopyLeavesNothingPartialAndTheTickGoesOn) {
    RunProgram([&](CTethrixDlg& dialog) {
        StartAutomaticSave(dialog);
        TakePictures(dialog, 2);
        // The camera's first new picture (its counter stands at 8), the one in flight.
        const Bytes first = CameraFile(std::string(kMemory) + "\\IMG_0008.TIF");
        ASSERT_FALSE(first.empty());
        FaultAtTheCopysFirstProgress(dialog, UnplugDuringARead());
        Tick();
        ASSERT_EQ(sandbox.boxes.Texts(), Names{InterruptedText("IMG_0008.TIF")})
            << "one message: the transfer of the picture named was interrupted";
        const Names copied = FilesBelow(destination);
        EXPECT_LE(copied.size(), 1u);
        for (const std::string& name : copied) EXPECT_EQ(ReadFile(destination + "/" + name), first) << name;
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        sandbox.boxes.shown.clear();
        Tick();
        Tick();
        EXPECT_EQ(dialog.CameraCombo()->count(), 1) << "the camera's removal reached the list";
        EXPECT_EQ(dialog.CurrentCameraName(), kPlugInCamera);
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        EXPECT_TRUE(sandbox.boxes.shown.empty());
    });
}

TEST_F(Road, AReadTheSdkCameraRefusesDuringAutomaticSaveIsToldAsSuchAndThePictureStaysOnTheCamera) {
    RunProgram([&](CTethrixDlg& dialog) {
        StartAutomaticSave(dialog);
        TakePictures(dialog, 1);
        // In the middle of the transfer the camera refuses the next read of the picture.
        FaultAtTheCopysFirstProgress(dialog, simfire::CameraErrorOn(0xE2, 0x220000));
        Tick();
        EXPECT_EQ(sandbox.boxes.Texts(), Names{FormatText(LoadUIString(60119).c_str(), "IMG_0001.TIF")})
            << "a read failure of the picture named, not a missing card";
        sandbox.boxes.shown.clear();
        EXPECT_TRUE(FilesBelow(destination).empty()) << "nothing partial";
        EXPECT_EQ(CameraFiles(kMemory), 1u) << "the picture is still on the camera";
        // The next picture is copied, and the one the read failure held up with it.
        TakePictures(dialog, 1);
        Tick();
        EXPECT_EQ(FilesBelow(destination).size(), 2u);
        EXPECT_EQ(CameraFiles(kMemory), 0u);
        EXPECT_TRUE(sandbox.boxes.shown.empty());
    });
}

}  // namespace

namespace {

TEST_F(PreviewRoad, APictureOfThePlugInCameraIsPreviewedOnTheCapturePreviewPage) {
    RunPreview([&](CTethrixDlg&, CCapturePreviewPage& page) {
        // The colour controls come from the raw image's own parameter sets.
        auto* look = page.Item<QComboBox>(CCapturePreviewPage::kLookCombo);
        auto* lighting = page.Item<QComboBox>(CCapturePreviewPage::kLightingCombo);
        auto* slider = page.Item<QSlider>(CCapturePreviewPage::kWhitePointSlider);
        EXPECT_GT(look->count(), 1) << "the body's looks are offered";
        EXPECT_TRUE(look->isEnabled());
        EXPECT_TRUE(lighting->isEnabled());
        EXPECT_TRUE(slider->isEnabled());
        // Kelvin as such, without a degree sign: "5500 K".
        const std::string kelvin = page.WhitePointReadOut();
        ASSERT_GT(kelvin.size(), 2u);
        EXPECT_EQ(kelvin.substr(kelvin.size() - 2), " K");
        EXPECT_EQ(kelvin.find("°"), std::string::npos);
        EXPECT_NE(kelvin.find_first_not_of(" 0K"), std::string::npos) << "a real temperature, not \"" << kelvin << "\"";
        // Every look's name shows whole in the list, the longest among them.
        EXPECT_GE(look->findText("Talvo TLX Product Reduced Look"), 0);
        EXPECT_EQ(TextShortfall(*look), QSize(0, 0)) << "no look's name is cut off";
        page.repaint();
        EXPECT_TRUE(Grab(page, "capture-preview"));

        // Each change re-renders the preview: its pixels differ from the previous ones.
        const auto rerenders = [&](const char* what, const std::function<void()>& change) {
            const QImage before = Pixels(page);
            change();
            for (int i = 0; i < 5 && Pixels(page) == before; ++i) {
                gen4.Pump();
                Tick();
            }
            EXPECT_NE(Pixels(page), before) << what << " changes the preview";
        };
        // Another colour look (the first ones are grey looks).
        const int portrait = look->findText("Portrait Look", Qt::MatchContains);
        ASSERT_GE(portrait, 0);
        ASSERT_NE(portrait, look->currentIndex());
        rerenders("a look", [&] {
            look->setCurrentIndex(portrait);
            emit look->activated(portrait);
        });
        rerenders("a lighting", [&] {
            const int other = lighting->currentIndex() == 1 ? 2 : 1;
            lighting->setCurrentIndex(other);
            emit lighting->activated(other);
        });
        rerenders("a slider release", [&] {
            slider->setValue(slider->value() == slider->maximum() ? slider->minimum() : slider->maximum());
            page.OnReleasedCaptureWhitePoint();
        });

        // Save: the raw file lands under the template and the image browser is asked to open it.
        ASSERT_TRUE(page.Item<QAbstractButton>(CCapturePreviewPage::kSaveButton)->isEnabled());
        Click(page, CCapturePreviewPage::kSaveButton);
        const auto savedFiles = [&] {
            Names files;
            for (const std::string& name : FilesBelow(destination))
                if (name.find('/') == std::string::npos) files.push_back(name);
            return files;
        };
        for (int i = 0; i < 5 && savedFiles().empty(); ++i) {
            gen4.Pump();
            Tick();
        }
        Tick();
        const Names saved = savedFiles();
        ASSERT_EQ(saved.size(), 1u) << ::testing::PrintToString(saved);
        EXPECT_EQ(saved[0].substr(0, 5), "Shot_");
        EXPECT_EQ(fs::path(saved[0]).extension(), ".DCR");
        const std::string path = destination + "/" + saved[0];
        EXPECT_EQ(std::system(("tiffinfo '" + path + "' >/dev/null 2>&1").c_str()), 0) << "tiffinfo reads " << path;
        // The look is written back as its profile, whose description simraw-dump shows as hex.
        const std::string dump = ToolOutput(Platform::ProgramFolder() + "/simraw-dump '" + path + "'");
        EXPECT_NE(dump.find(Utf16Hex("Portrait Look")), std::string::npos) << "the chosen look is written back";
        EXPECT_EQ(dump.find(Utf16Hex("Product Look")), std::string::npos) << "the camera's look is replaced";
        ASSERT_EQ(browser.size(), 1u) << "the image browser opens the saved file";
        EXPECT_EQ(fs::path(browser[0]).filename(), fs::path(path).filename());
        page.FinishCaptureSession();
    });
}

}  // namespace

namespace {

// In manual save the page says that the picture shown waits for Save and that the next picture,
// taken here or on the camera, removes it from the camera unsaved; and so it does, with Take
// Picture and with the camera's own shutter.
TEST_F(PreviewRoad, APictureWaitingForSaveSaysTheNextPictureReplacesItAndTheNextDoes) {
    RunPreview([&](CTethrixDlg& dialog, CCapturePreviewPage& page) {
        const std::string waits = LoadUIString(60133);
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kStatusText), waits);
        page.repaint();
        EXPECT_TRUE(Grab(page, "capture-preview-waiting"));
        const std::string first = page.CurrentCapture()->GetFileName();
        ASSERT_TRUE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + first));
        ShootWith(dialog, gen4, [&] { return page.CurrentCapture()->GetFileName() != first; });
        EXPECT_FALSE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + first)) << "replaced, and gone unsaved";
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kStatusText), waits) << "the next one waits";
        const std::string second = page.CurrentCapture()->GetFileName();
        ASSERT_EQ(gen4.Shutter(kPlugInCamera), QLNX_OK);
        for (int i = 0; i < 5 && page.CurrentCapture()->GetFileName() == second; ++i) {
            gen4.Pump();
            Tick();
        }
        EXPECT_FALSE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + second)) << "the camera's own shutter does the same";
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kStatusText), waits);
        Click(page, CCapturePreviewPage::kSaveButton);
        for (int i = 0; i < 5 && FilesBelow(destination).empty(); ++i) {
            gen4.Pump();
            Tick();
        }
        EXPECT_EQ(FilesBelow(destination), Names{"Shot_001.DCR"});
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kStatusText), "") << "nothing waits any more";
        page.FinishCaptureSession();
    });
}

TEST_F(PreviewRoad, SavingAPreviewUnderATakenNameAsksAndDontSaveKeepsTheFile) {
    int asked = 0;
    uitest::FakeFileDialogs files;  // Save As... is cancelled
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg& question) {
        ++asked;
        question.Item<QAbstractButton>(CFileExistsMsgDlg::kSaveAsButton)->click();
        EXPECT_FALSE(question.IsEnded()) << "a cancelled Save As asks again";
        question.Item<QAbstractButton>(CReplaceSaveAsDontSaveMsgDlg::kDontSaveButton)->click();
        return 0;
    });
    RunPreview([&](CTethrixDlg&, CCapturePreviewPage& page) {
        const std::string taken = destination + "/Shot_001.DCR";
        std::ofstream(taken, std::ios::binary) << "an earlier picture";
        Click(page, CCapturePreviewPage::kSaveButton);
        for (int i = 0; i < 5 && asked == 0; ++i) {
            gen4.Pump();
            Tick();
        }
        Tick();
        EXPECT_EQ(asked, 1) << "the taken name is asked about once";
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_EQ(files.requests[0].fileName, "Shot_001.DCR") << "Save As proposes the picture's own name";
        const Bytes kept = ReadFile(taken);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "an earlier picture") << "the taken file is as it was";
        EXPECT_EQ(FilesBelow(destination), Names{"Shot_001.DCR"}) << "nothing else is written";
        EXPECT_TRUE(browser.empty()) << "nothing saved, nothing opened";
        page.FinishCaptureSession();
    });
}

}  // namespace

namespace {

// The spread between the largest and smallest channel of the 5 x 5 average around (x, y).
int ChannelSpread(const QImage& image, int x, int y) {
    int sums[3] = {0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QRgb p = image.pixel(x + dx, y + dy);
            sums[0] += qRed(p);
            sums[1] += qGreen(p);
            sums[2] += qBlue(p);
        }
    }
    return (*std::max_element(sums, sums + 3) - *std::min_element(sums, sums + 3)) / 25;
}

// The mouse moved onto the page's picture frame at `point` (page coordinates), and a left
// click released there.
void ClickOnPreview(CCapturePreviewPage& page, QPoint point, bool* clickCursor = nullptr) {
    QWidget* frame = page.GetDlgItem(CCapturePreviewPage::kPictureFrame);
    const QPointF local = frame->mapFromParent(point);
    QMouseEvent move(QEvent::MouseMove, local, frame->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &move);
    if (clickCursor) *clickCursor = page.UsesClickBalanceCursor();
    QMouseEvent release(QEvent::MouseButtonRelease, local, frame->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &release);
}

TEST_F(PreviewRoad, AClickWithTheClickBalanceToolTurnsTheClickedPatchGrey) {
    RunPreview([&](CTethrixDlg&, CCapturePreviewPage& page) {
        page.repaint();
        const PreviewPlacement placement = page.Placement();
        ASSERT_FALSE(placement.previewRect.isEmpty()) << "the preview is drawn";
        // The skin patch: the first of the colour patches in the middle third of the chart.
        const QSize size = page.PictureView().GetBitmapSize();
        const QPoint patch(size.width() / 16, size.height() * 45 / 100);
        const QPoint onScreen = placement.previewRect.topLeft() +
                                QPoint(int(patch.x() * placement.scale), int(patch.y() * placement.scale));
        const QImage before = Pixels(page);
        const int spreadBefore = ChannelSpread(before, patch.x(), patch.y());
        ASSERT_GT(spreadBefore, 40) << "the patch is coloured";

        bool clickCursor = true;
        ClickOnPreview(page, onScreen, &clickCursor);
        EXPECT_FALSE(clickCursor);
        EXPECT_EQ(Pixels(page), before) << "the selection tool leaves the balance alone";
        page.OnToolClickBalance();
        ClickOnPreview(page, onScreen, &clickCursor);
        EXPECT_TRUE(clickCursor) << "the click-balance cursor over the preview";
        for (int i = 0; i < 5 && Pixels(page) == before; ++i) {
            gen4.Pump();
            Tick();
        }
        EXPECT_EQ(page.SavedParam().balanceMode, 6) << "the balance is the clicked one";
        const int spreadAfter = ChannelSpread(Pixels(page), patch.x(), patch.y());
        EXPECT_LT(spreadAfter * 4, spreadBefore) << "the clicked patch is nearly grey";
        RecordProperty("channel spread before and after",
                       std::to_string(spreadBefore) + " -> " + std::to_string(spreadAfter));
        page.FinishCaptureSession();
    });
}

}  // namespace

namespace {

TEST_F(PreviewRoad, SavingAPreviewToAFullDriveOrFromAnUnpluggedCameraSaysSoOnceAndLeavesNothing) {
    // A failed read on the picture's arrival: the capture then reads the camera's file when it
    // is saved, instead of keeping it in memory.
    const auto failTheFirstRead = [&] { ASSERT_EQ(gen4.Fault("QLNXRead=113x1"), QLNX_OK); };
    RunPreview(
        [&](CTethrixDlg& dialog, CCapturePreviewPage& page) {
            const auto save = [&] {
                Click(page, CCapturePreviewPage::kSaveButton);
                for (int i = 0; i < 5 && sandbox.boxes.shown.empty(); ++i) {
                    gen4.Pump();
                    Tick();
                }
                Tick();
            };
            {
                Platform::ScopedFreeSpaceProbe full([](const std::string&) { return std::optional<uint64_t>(4096); });
                save();
            }
            EXPECT_EQ(sandbox.boxes.Texts(), Names{LoadUIString(60022)}) << "a full drive";
            // Folders aside: the session's temporary folder stays, empty, until the session ends.
            const auto filesSaved = [&] {
                Names files;
                for (const std::string& name : FilesBelow(destination))
                    if (name.back() != '/') files.push_back(name);
                return files;
            };
            EXPECT_EQ(filesSaved(), Names{}) << "no partial file";
            EXPECT_TRUE(browser.empty());
            sandbox.boxes.shown.clear();
            EXPECT_TRUE(page.Item<QAbstractButton>(CCapturePreviewPage::kSaveButton)->isEnabled())
                << "Save can be tried again";

            ASSERT_EQ(dialog.CameraCombo()->count(), 2) << "the SDK's camera stays when the plug-in camera goes";
            // The camera leaves the bus at the transfer's first read.
            ReadHook unplug{[&] { gen4.RemoveCamera(kPlugInCamera); }};
            gen4.OnCall("QLNXRead", 1, &ReadHook::Call, &unplug);
            const std::string shown = page.CurrentCapture()->GetFileName();
            save();
            EXPECT_EQ(sandbox.boxes.Texts(), Names{InterruptedText(shown)}) << "the broken-off transfer, once";
            EXPECT_EQ(filesSaved(), Names{}) << "nothing at the destination";
            EXPECT_TRUE(browser.empty());
            sandbox.boxes.shown.clear();
            Tick();
            Tick();
            EXPECT_TRUE(sandbox.boxes.shown.empty()) << "no further message";
            EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
            page.FinishCaptureSession();
            EXPECT_TRUE(FilesBelow(destination).empty()) << "the session's end removes its temporary folder";
        },
        failTheFirstRead);
}

}  // namespace

namespace {

// The studio of `make run` (the plug-in camera "TLX Zeta" and the SDK's camera) on a profile
// that never saw the destination set-up. Each step keeps a hash of every file in the
// destination beforehand and shows that none of them changed.
class DefaultStudioRoad : public Road {
protected:
    using Hashes = std::map<std::string, uint64_t>;

    // The default studio with small pictures: its cameras, their card pictures and sound.
    DefaultStudioRoad() {
        const std::string scene = sandbox.Folder() + "/default.scene";
        std::ofstream(scene) << "camera family=gen4 name=\"TLX Zeta\" cards=1 pictures=3 size=240x160\n"
                                "fire model=TLXB2C root=TLX00042 charts=3 sounds=1 size=192x128\n";
        setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    }

    // FNV-1a of every file below the destination, by name.
    Hashes DestinationHashes() const {
        Hashes hashes;
        for (const std::string& name : FilesBelow(destination)) {
            if (name.back() == '/') continue;
            uint64_t hash = 14695981039346656037ull;
            for (const uint8_t byte : ReadFile(destination + "/" + name)) hash = (hash ^ byte) * 1099511628211ull;
            hashes[name] = hash;
        }
        return hashes;
    }
    void ExpectKept(const Hashes& before) const {
        const Hashes now = DestinationHashes();
        for (const auto& [name, hash] : before) {
            const auto found = now.find(name);
            EXPECT_TRUE(found != now.end() && found->second == hash) << name << " is as it was";
        }
    }
    // The visible files of the destination (pictures, not folders or hidden entries).
    Names Pictures() const {
        Names pictures;
        for (const std::string& name : FilesBelow(destination)) {
            if (name.back() != '/' && name.front() != '.') pictures.push_back(name);
        }
        return pictures;
    }

    // Set Up... with the destination; `base` renames with three digits from 1, "" keeps the
    // camera's names.
    void SetUpDestination(CTethrixDlg& dialog, const std::string& base) {
        AnswerSaveDialog(base);
        Activate(dialog, 1);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
    }
    // The next Set Up or Copy To dialog chooses the destination, renaming after `base` with
    // three digits, or with "" keeping the camera's names.
    void AnswerSaveDialog(const std::string& base) {
        modal.On<CFileSaveDialog>([this, base](CFileSaveDialog& chooser) {
            chooser.ShowFolder(destination);
            if ((chooser.IsDlgButtonChecked(CFileSaveDialog::kRename) != 0) != !base.empty()) {
                Click(chooser, CFileSaveDialog::kRename);
            }
            if (!base.empty()) {
                chooser.SetDlgItemText(CFileSaveDialog::kBaseName, base);
                chooser.SetDlgItemText(CFileSaveDialog::kDigits, "3");
            }
            Click(chooser, CFileSaveDialog::kAccept);
            return -1;
        });
    }
    static void ChooseSaveImages(CTethrixDlg& dialog, int mode) {
        auto* combo = dialog.CapturePage()->Item<QComboBox>(CCapturePage::kSaveImagesCombo);
        combo->setCurrentIndex(mode);
        emit combo->activated(mode);
        ASSERT_EQ(dialog.SaveImagesMode(), mode);
    }
    // The plug-in camera chosen, its pictures saved automatically under the camera's names.
    void StartAutomaticSaveOnThePlugInCamera(CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CameraCombo()->count(), 2) << "the default studio's two cameras";
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        SetUpDestination(dialog, "");
        ChooseSaveImages(dialog, 1);
        Activate(dialog, 2);
        ASSERT_TRUE(dialog.PreviewPage()->CaptureManager());
    }
    // Take Picture, then the camera's and the program's work until `done` or five ticks.
    void Shoot(CTethrixDlg& dialog, const std::function<bool()>& done) { ShootWith(dialog, gen4, done); }
    // Automatic save on the plug-in camera, with its first picture saved.
    void SaveAFirstPictureAutomatically(CTethrixDlg& dialog) {
        ASSERT_NO_FATAL_FAILURE(StartAutomaticSaveOnThePlugInCamera(dialog));
        Shoot(dialog, [&] { return !Pictures().empty(); });
        ASSERT_EQ(Pictures().size(), 1u);
        EXPECT_TRUE(CombosEnabled(dialog));
    }
    // After a step that saved nothing: the files that were there, unchanged, and nothing else
    // (no partial file, no temporary folder).
    void ExpectOnly(const Hashes& before) const {
        ExpectKept(before);
        Names names;
        for (const auto& entry : before) names.push_back(entry.first);
        EXPECT_EQ(FilesBelow(destination), names);
    }
    qlnxsim::SimPlugin gen4{"TLXGen4Body.dll"};
};

// The camera's next file name after `name`: its number, one up, in as many digits.
std::string NextCameraName(const std::string& name) {
    const size_t dot = name.rfind('.');
    size_t first = dot;
    while (first > 0 && std::isdigit(static_cast<unsigned char>(name[first - 1]))) --first;
    const std::string digits = name.substr(first, dot - first);
    std::string next = std::to_string(std::stoul(digits) + 1);
    next.insert(0, digits.size() > next.size() ? digits.size() - next.size() : 0, '0');
    return name.substr(0, first) + next + name.substr(dot);
}

TEST_F(DefaultStudioRoad, SetUpDuringASessionFromAnEmptyProfileNamesTheNextPictureAfterIt) {
    ASSERT_TRUE(gen4.Loaded());
    std::ofstream(destination + "/earlier.DCR", std::ios::binary) << "a picture of another day";
    RunProgram([&](CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        Activate(dialog, 2);
        ASSERT_TRUE(dialog.PreviewPage()->CaptureManager()) << "the session runs before any set-up";
        SetUpDestination(dialog, "Studio_");
        ChooseSaveImages(dialog, 2);
        Activate(dialog, 2);
        CCapturePreviewPage& page = *dialog.PreviewPage();
        const Hashes before = DestinationHashes();
        Shoot(dialog, [&] { return !page.PictureView().GetBitmapSize().isEmpty(); });
        ASSERT_TRUE(page.Item<QAbstractButton>(CCapturePreviewPage::kSaveButton)->isEnabled());
        Click(page, CCapturePreviewPage::kSaveButton);
        for (int i = 0; i < 5 && Pictures().size() < 2; ++i) {
            gen4.Pump();
            Tick();
        }
        page.FinishCaptureSession();
        // No hidden ".DCR", no "1.DCR".
        EXPECT_EQ(FilesBelow(destination), (Names{"Studio_001.DCR", "earlier.DCR"}));
        ExpectKept(before);
    });
}

// Copy... of a card folder into a destination that holds the first picture's name: Save As puts
// the picture under the name chosen in another folder, its sound beside it under that name, on
// both kinds of camera; the file that was there is kept.
TEST_F(DefaultStudioRoad, SaveAsInACardCopyTakesThePicturesSoundAlong) {
    struct Case {
        const char* camera;
        const char* first;  // the card's first picture, the one with a sound
        const char* savedAs;
    };
    const Case cases[] = {{kPlugInCamera, "SIM00001.DCR", "Other.DCR"}, {kSdkModel, "TLX_0001.TIF", "Other.TIF"}};
    RunProgram([&](CTethrixDlg& dialog) {
        // The SDK camera's card as the studio starts it, whatever an earlier test took from it.
        const std::string card = "TLX00042\\CARD0\\100TLX";
        FireBus().WithCamera(FireCamera(), [&](simfire::SimFireCamera& camera) {
            camera.Fs().EmptyFolder(card);
            const auto when = uint32_t(Platform::WallSeconds());
            camera.Fs().PutFile(card + "\\TLX_0001.TIF", Bytes(1500, 1), when - 30);
            camera.Fs().PutFile(card + "\\TLX_0001.WAV", Bytes(300, 2), when - 25);
            camera.Fs().PutFile(card + "\\TLX_0002.TIF", Bytes(1600, 3), when - 20);
            camera.Fs().PutFile(card + "\\TLX_0003.TIF", Bytes(1700, 4), when - 10);
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.camera);
            fs::remove_all(destination);
            fs::create_directories(destination + "/chosen");
            std::ofstream(destination + "/" + c.first) << "a picture of another day";
            const Hashes before = DestinationHashes();
            FileExistsDialogRunner() = [&](const FileExistsQuestion&, PictavelCore::FilePathSpec& path) {
                path = PictavelCore::FilePathSpec(destination + "/chosen/" + c.savedAs);
                return int32_t(CFileExistsMsgDlg::kSaveAs);
            };
            ASSERT_TRUE(SelectCardFolder(dialog, c.camera, "100TLX  (3)"));
            AnswerSaveDialog("");
            Click(*dialog.FoldersPage(), CFoldersPage::kCopyButton);
            ExpectKept(before);
            const std::string stem = fs::path(c.savedAs).stem().string();
            EXPECT_TRUE(fs::exists(destination + "/chosen/" + c.savedAs));
            EXPECT_TRUE(fs::exists(destination + "/chosen/" + stem + ".WAV")) << "the sound beside it";
            EXPECT_EQ(sandbox.boxes.Texts(), Names{});
        }
    });
    FileExistsDialogRunner() = nullptr;
}

TEST_F(DefaultStudioRoad, DontSaveDuringAutomaticSaveGivesTheCameraComboAndSaveImagesBack) {
    ASSERT_TRUE(gen4.Loaded());
    int asked = 0;
    bool heldWhileAsked = false;
    CTethrixDlg* program = nullptr;
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg& question) {
        ++asked;
        heldWhileAsked = program != nullptr && !CombosEnabled(*program);
        Click(question, CReplaceSaveAsDontSaveMsgDlg::kDontSaveButton);
        return 0;
    });
    RunProgram([&](CTethrixDlg& dialog) {
        program = &dialog;
        ASSERT_NO_FATAL_FAILURE(SaveAFirstPictureAutomatically(dialog));
        // The folder holds a picture under the camera's next name already, from another day.
        const std::string taken = NextCameraName(Pictures().front());
        std::ofstream(destination + "/" + taken, std::ios::binary) << "a picture of another day";
        const Hashes before = DestinationHashes();
        Shoot(dialog, [&] { return asked > 0; });
        EXPECT_EQ(asked, 1) << taken << " is asked about";
        EXPECT_TRUE(heldWhileAsked) << "the shutter held the combos while the picture was saving";
        ExpectOnly(before);
        EXPECT_TRUE(CombosEnabled(dialog)) << "the capture that was not saved has ended";
        EXPECT_TRUE(sandbox.boxes.shown.empty());
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

TEST_F(DefaultStudioRoad, AFullDriveDuringAutomaticSaveSaysSoOnceKeepsEveryFileAndGivesTheCombosBack) {
    ASSERT_TRUE(gen4.Loaded());
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_NO_FATAL_FAILURE(SaveAFirstPictureAutomatically(dialog));
        const Hashes before = DestinationHashes();
        {
            Platform::ScopedFreeSpaceProbe full([](const std::string&) { return std::optional<uint64_t>(4096); });
            Shoot(dialog, [&] { return !sandbox.boxes.shown.empty(); });
        }
        EXPECT_EQ(sandbox.boxes.Texts(), Names{LoadUIString(60022)});
        ExpectOnly(before);
        EXPECT_TRUE(CombosEnabled(dialog));
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        sandbox.boxes.shown.clear();

        const std::string heldUp = NextCameraName(Pictures().front());
        Shoot(dialog, [&] { return Pictures().size() > 2; });
        EXPECT_EQ(Pictures(), (Names{Pictures().front(), heldUp, NextCameraName(heldUp)}))
            << "with room again the next picture is saved, and so is the one the full drive held up";
        ExpectKept(before);
        EXPECT_TRUE(sandbox.boxes.shown.empty());
        dialog.PreviewPage()->FinishCaptureSession();
    });
}

// A picture that never became a capture shows no preview: a message names it and says that it
// is still on the camera, once, and the combos come back. While the camera keeps it, the next
// picture takes it up again: it is saved first, under the next name, and nothing more is said.
TEST_F(DefaultStudioRoad, APictureTheProgramCouldNotTakeUpIsNamedSaidToBeStillOnTheCameraAndSavedNext) {
    ASSERT_TRUE(gen4.Loaded());
    struct Row {
        const char* what;
        std::function<void(ReadHook&)> fault;
        bool cameraStays;
        int told;  // "could not be read", or "interrupted" for a camera that left
    };
    const Row rows[] = {
        {"the camera never tells its memory type",
         [&](ReadHook&) { ASSERT_EQ(gen4.Fault("QLNXGetAttributeValue:1004=113x6"), QLNX_OK); }, true, 60119},
        {"the camera is unplugged while the picture is read on its arrival",
         [&](ReadHook& unplug) { gen4.OnCall("QLNXRead", 1, &ReadHook::Call, &unplug); }, false, 60120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(destination);
        fs::create_directories(destination);
        RunProgram([&](CTethrixDlg& dialog) {
            ASSERT_NO_FATAL_FAILURE(SaveAFirstPictureAutomatically(dialog));
            const Hashes before = DestinationHashes();
            const std::string next = NextCameraName(Pictures().front());
            ReadHook unplug{[&] { gen4.RemoveCamera(kPlugInCamera); }};
            row.fault(unplug);
            Shoot(dialog, [&] { return !sandbox.boxes.shown.empty(); });
            gen4.ClearFaults();
            const std::string told = FormatText(LoadUIString(row.told).c_str(), next.c_str());
            EXPECT_EQ(sandbox.boxes.Texts(), Names{told});
            EXPECT_EQ(told,
                      row.cameraStays
                          ? "The picture " + next + " could not be read from the camera. It is still on the camera."
                          : "The transfer of " + next +
                                " from the camera was interrupted. The picture is still on the camera.");
            ExpectOnly(before);
            if (row.cameraStays) {
                EXPECT_TRUE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + next)) << "still on the camera";
            }
            sandbox.boxes.shown.clear();
            Tick();
            EXPECT_TRUE(CombosEnabled(dialog));
            EXPECT_TRUE(sandbox.boxes.shown.empty()) << "told once";
            if (!row.cameraStays) return;
            const std::string after = NextCameraName(next);
            Shoot(dialog, [&] { return Pictures().size() > 2; });
            EXPECT_EQ(Pictures(), (Names{Pictures().front(), next, after}))
                << "the picture that waited is saved, and so is the one after it";
            ExpectKept(before);
            EXPECT_FALSE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + next)) << "saved, it left the camera";
            EXPECT_TRUE(sandbox.boxes.shown.empty());
            EXPECT_TRUE(CombosEnabled(dialog));
            dialog.PreviewPage()->FinishCaptureSession();
        });
    }
}

// After the destination drive was full, Manual Save offers Save for the picture shown, which
// then lands in the destination.
TEST_F(DefaultStudioRoad, APictureWhoseAutomaticSaveFailedCanBeSavedOnRequestInManual) {
    ASSERT_TRUE(gen4.Loaded());
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_NO_FATAL_FAILURE(SaveAFirstPictureAutomatically(dialog));
        const Hashes before = DestinationHashes();
        const std::string heldUp = NextCameraName(Pictures().front());
        {
            Platform::ScopedFreeSpaceProbe full([](const std::string&) { return std::optional<uint64_t>(4096); });
            Shoot(dialog, [&] { return !sandbox.boxes.shown.empty(); });
        }
        ASSERT_EQ(sandbox.boxes.Texts(), Names{LoadUIString(60022)});
        sandbox.boxes.shown.clear();
        CCapturePreviewPage& page = *dialog.PreviewPage();
        EXPECT_FALSE(page.GetDlgItem(CCapturePreviewPage::kSaveButton)->isEnabled())
            << "automatic save tries again itself";
        Activate(dialog, 1);
        ChooseSaveImages(dialog, 2);
        Activate(dialog, 2);
        ASSERT_TRUE(page.GetDlgItem(CCapturePreviewPage::kSaveButton)->isEnabled()) << "Save is offered";
        const Bytes onCamera = gen4.FileBytes(kPlugInCamera, "/MEMORY/" + heldUp);
        Click(page, CCapturePreviewPage::kSaveButton);
        Tick();
        ExpectKept(before);
        EXPECT_EQ(ReadFile(destination + "/" + heldUp), onCamera);
        EXPECT_TRUE(sandbox.boxes.shown.empty());
        page.FinishCaptureSession();
    });
}

// The transfer of a picture fails in the middle: the camera left the bus, or a read failed while
// it stayed. Each is told once in its own words, every file kept, and the program goes on.
TEST_F(DefaultStudioRoad, AnUnplugOrAFailedReadDuringAutomaticSaveIsToldOnceInItsOwnWordsAndKeepsEveryFile) {
    ASSERT_TRUE(gen4.Loaded());
    struct Row {
        const char* what;
        bool unplug;
        int told;
        const char* picture;
    };
    // The camera that left stays gone in this process: it comes last.
    const Row rows[] = {
        {"a read fails while the camera stays", false, 60119, "plug-in-read-failure-message"},
        {"the camera leaves the bus", true, 60120, "plug-in-unplug-message"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(destination);
        fs::create_directories(destination);
        RunProgram([&](CTethrixDlg& dialog) {
            ASSERT_NO_FATAL_FAILURE(SaveAFirstPictureAutomatically(dialog));
            const Hashes before = DestinationHashes();
            // The picture is not read on its arrival, so the save reads the camera: it leaves the
            // bus at that read, or that read fails.
            ASSERT_EQ(gen4.Fault("QLNXRead=113x1"), QLNX_OK);
            ReadHook unplug{[&] { gen4.RemoveCamera(kPlugInCamera); }};
            if (row.unplug) {
                gen4.OnCall("QLNXRead", 2, &ReadHook::Call, &unplug);
            } else {
                ASSERT_EQ(gen4.Fault("QLNXRead=113@1x1"), QLNX_OK);
            }
            const std::string next = NextCameraName(Pictures().front());
            Shoot(dialog, [&] { return !sandbox.boxes.shown.empty(); });
            gen4.ClearFaults();
            const std::string told = FormatText(LoadUIString(row.told).c_str(), next.c_str());
            EXPECT_EQ(sandbox.boxes.Texts(), Names{told}) << "once, in its own words";
            EXPECT_TRUE(GrabMessage(told, row.picture));
            if (!row.unplug) {
                EXPECT_EQ(dialog.PreviewPage()->GetDlgItemText(CCapturePreviewPage::kStatusText), "")
                    << "no copy is said to go on";
            }
            ExpectOnly(before);
            sandbox.boxes.shown.clear();
            Tick();
            Tick();
            EXPECT_EQ(dialog.CameraCombo()->count(), row.unplug ? 1 : 2) << "the camera's removal reached the list";
            EXPECT_TRUE(CombosEnabled(dialog));
            EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
            EXPECT_TRUE(sandbox.boxes.shown.empty());
            if (!row.unplug) {
                EXPECT_TRUE(gen4.FileExists(kPlugInCamera, "/MEMORY/" + next)) << "the picture is still on the camera";
                dialog.PreviewPage()->FinishCaptureSession();
            }
        });
    }
}

// The running number of automatic save on the Capture Preview page is in the profile as soon as
// a picture is named (nothing is lost to a crash), takes up what a folder copy moved it to in
// the meantime, and is never written back smaller when the page goes out of sight.
TEST_F(DefaultStudioRoad, TheCapturePreviewSessionsNumberIsKeptAfterEveryPictureAndNeverGoesBack) {
    ASSERT_TRUE(gen4.Loaded());
    int questions = 0;
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg& question) {
        ++questions;
        Click(question, CReplaceSaveAsDontSaveMsgDlg::kDontSaveButton);
        return 0;
    });
    const auto savedNumber = [] {
        int32_t number = 0;
        ProfileItemManager().GetInt(kCopyToStartFrom, number);
        return number;
    };
    RunProgram([&](CTethrixDlg& dialog) {
        ASSERT_EQ(dialog.CameraCombo()->count(), 2);
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        SetUpDestination(dialog, "Studio_");
        ChooseSaveImages(dialog, 1);
        Activate(dialog, 2);
        ASSERT_TRUE(dialog.PreviewPage()->CaptureManager());
        Hashes before = DestinationHashes();
        Shoot(dialog, [&] { return !Pictures().empty(); });
        EXPECT_EQ(Pictures(), Names{"Studio_001.DCR"});
        ExpectKept(before);
        EXPECT_EQ(savedNumber(), 2) << "kept at once: a crash now would not name a later picture Studio_001";

        // The files on the camera's card (two pictures put there now among them) are copied on
        // the Camera Folders page: the copy names them after the same number and moves it on
        // while the session runs.
        for (const char* name : {"OLD_0001.DCR", "OLD_0002.DCR"}) {
            ASSERT_EQ(gen4.AddFile(kPlugInCamera, std::string("/CARD0/DCIM/100TLX/") + name,
                                   Bytes(2000, uint8_t(name[7])), true),
                      0);
        }
        gen4.Pump();
        Tick();
        dialog.FoldersPage()->RefreshFolderTree();
        Activate(dialog, 0);
        CFoldersPage& folders = *dialog.FoldersPage();
        const auto found = folders.Tree()->findItems("100TLX  (*)", Qt::MatchWildcard | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        folders.Tree()->setCurrentItem(found.front());
        AnswerSaveDialog("Studio_");
        before = DestinationHashes();
        Click(folders, CFoldersPage::kCopyButton);
        ExpectKept(before);
        const auto studio = [](int32_t number) {
            std::string digits = std::to_string(number);
            return "Studio_" + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits + ".DCR";
        };
        const int32_t next = savedNumber();
        ASSERT_GE(next, 4) << "the copy named at least the two pictures put on the card";
        for (const int32_t number : {2, next - 1}) {
            EXPECT_TRUE(std::filesystem::exists(destination + "/" + studio(number))) << studio(number);
        }
        EXPECT_FALSE(std::filesystem::exists(destination + "/" + studio(next)));
        // The card's sound lies beside its picture, named after it, and uses up no number.
        size_t sounds = 0;
        for (const std::string& name : FilesBelow(destination)) {
            if (name.size() < 4 || name.substr(name.size() - 4) != ".WAV") continue;
            ++sounds;
            const std::string stem = name.substr(0, name.size() - 4);
            EXPECT_TRUE(std::filesystem::exists(destination + "/" + stem + ".DCR")) << name;
        }
        EXPECT_GE(sounds, 1u) << ::testing::PrintToString(FilesBelow(destination));
        for (int32_t number = 1; number < next; ++number) {
            EXPECT_TRUE(std::filesystem::exists(destination + "/" + studio(number))) << "no number skipped: " << number;
        }

        // Through the Capture Preview page and on: the page going out of sight keeps no smaller
        // number, and the next picture takes the next name.
        Activate(dialog, 2);
        Activate(dialog, 1);
        EXPECT_EQ(savedNumber(), next) << "the number never goes back";
        before = DestinationHashes();
        const size_t pictures = Pictures().size();
        Shoot(dialog, [&] { return Pictures().size() > pictures || questions > 0; });
        EXPECT_EQ(questions, 0) << "no picture met an earlier one's name";
        EXPECT_EQ(Pictures().size(), pictures + 1);
        EXPECT_TRUE(std::filesystem::exists(destination + "/" + studio(next)));
        ExpectKept(before);
        EXPECT_EQ(savedNumber(), next + 1);
        dialog.PreviewPage()->FinishCaptureSession();
        EXPECT_EQ(savedNumber(), next + 1);
        EXPECT_TRUE(sandbox.boxes.shown.empty());
    });
}

}  // namespace
