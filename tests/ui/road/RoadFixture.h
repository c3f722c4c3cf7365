#pragma once
// The program as its user meets it, in process, on a studio with one camera of each kind: the
// SDK's IEEE-1394 camera "TLXB2C", the plug-in camera "TLX Zeta" and a SCSI camera "TLXE3".
// The real start-up runs the main dialog, whose script takes the user's steps; the main
// dialog's one-second tick runs on the fake clock. The fixtures and helpers of the road tests.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "platform/Clock.h"
#include "platform/Fw1394.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/ScopedFreeSpaceProbe.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedFsFault.h"
#include "sim/fire/SimFireBus.h"
#include "sim/plugins/client/SimPlugin.h"
#include "sim/scsi/SimScsiBus.h"
#include "sim/studio/FireScene.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/ui/support/FakeFileDialogs.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/ShownMessageBoxes.h"
#include "tests/ui/support/TzScope.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CSplashScreenDlg.h"
#include "ui/app/CTethrixApp.h"
#include "ui/app/CoreRoot.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/mfc/TemplateFit.h"
#include "ui/pages/CCameraPropertiesCtrl.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/pages/CInfoPage.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"
#include "ui/services/OpenInImagora.h"

namespace roadtest {

namespace fs = std::filesystem;
using TethrixUi::AppTitle;
using TethrixUi::CCapturePage;
using TethrixUi::CCapturePreviewPage;
using TethrixUi::CFileSaveDialog;
using TethrixUi::CFoldersPage;
using TethrixUi::CoreRoot;
using TethrixUi::CSplashScreenDlg;
using TethrixUi::CTethrixApp;
using TethrixUi::CTethrixDlg;
using TethrixUi::CWndBase;
using TethrixUi::FormatText;
using TethrixUi::ImagoraOpener;
using TethrixUi::kAudioNotificationEnabled;
using TethrixUi::kCaptureCopyToPath;
using TethrixUi::kCopyToBasename;
using TethrixUi::kCopyToNumDigits;
using TethrixUi::kCopyToStartFrom;
using TethrixUi::kOpenImagesAfterCopying;
using TethrixUi::kRenameEnabled;
using TethrixUi::kSaveImagesMode;
using TethrixUi::LoadUIString;
using TethrixUi::MessageIcon;
using TethrixUi::ProfileItemManager;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

inline constexpr char kSdkModel[] = "TLXB2C";
inline constexpr char kPlugInCamera[] = "TLX Zeta";
inline constexpr char kMemory[] = "TLX00042\\MEMORY";
// The plug-in camera refuses every write of a setting's value; and every read of one fails, so
// that what it does cannot be read back either.
inline constexpr char kRefuseEveryWrite[] = "QLNXSetAttributeValue:1004=113";
inline constexpr char kFailEveryRead[] = "QLNXGetAttributeValue:1004=113";

// The message of a transfer of `name` the camera broke off: the picture is still on the camera.
inline std::string InterruptedText(const std::string& name) {
    return FormatText(LoadUIString(60120).c_str(), name.c_str());
}

inline std::string ArtifactsFolder() { return Platform::ProgramFolder() + "/../artifacts"; }

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Names FilesBelow(const std::string& folder) {
    Names names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What `command` writes on its standard output.
inline std::string ToolOutput(const std::string& command) { return testsupport::CommandOutput(command); }

// `text` as simraw-dump shows it inside a profile: UTF-16 big-endian in lower-case hex.
inline std::string Utf16Hex(const std::string& text) {
    std::string hex;
    char unit[8];
    for (const char c : text) {
        std::snprintf(unit, sizeof unit, "00%02x", unsigned(uint8_t(c)));
        hex += unit;
    }
    return hex;
}

// Saves `image` as <build>/artifacts/<name>.png; false when it could not be saved or shows one
// colour only.
inline bool SavePicture(const QImage& image, const std::string& name) {
    fs::create_directories(ArtifactsFolder());
    if (image.isNull()) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; ++y) {
        for (int x = 0; x < image.width() && colours.size() < 3; ++x) colours.insert(image.pixel(x, y));
    }
    return colours.size() > 2 && image.save(QString::fromStdString(ArtifactsFolder() + "/" + name + ".png"), "PNG");
}

// Saves the window's picture as <build>/artifacts/<name>.png.
inline bool Grab(QWidget& window, const std::string& name) {
    QCoreApplication::processEvents();
    return SavePicture(window.grab().toImage(), name);
}

class Road : public ::testing::Test {
protected:
    Road() : Road(1) {}
    // The plug-in camera starts saving its pictures to its card (`plugInSave` 1) or keeping them
    // in its memory (0), with `plugInPictures` on its card. The profile is the sandbox's own: it
    // names no destination until a test seeds one (SeedSaving), as a fresh profile does.
    explicit Road(int plugInSave, int plugInPictures = 0) {
        const std::string scene = sandbox.Folder() + "/three-kinds.scene";
        std::ofstream(scene) << "camera family=gen4 name=\"TLX Zeta\" cards=1 save=" << plugInSave
                             << " pictures=" << plugInPictures
                             << " size=240x160 clock=stop\n"
                                "fire model=TLXB2C root=TLX00042 charts=3 sounds=1 folder=100TLX size=192x128\n"
                                "scsi model=TLXE3 id=SN0042 adapter=0 target=2 charts=3 sounds=1\n";
        setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
        setenv("TETHRIX_IPC_PREFIX", ("tethrix-ui-road-" + std::to_string(getpid())).c_str(), 1);
        destination = sandbox.Folder() + "/shots";
        fs::create_directories(destination);
        ProfileItemManager().WriteInt(kAudioNotificationEnabled, 1);
        // The media folder beside the program, as `make run` registers it.
        Platform::registry::HKey media = 0;
        Platform::registry::RegCreateKeyEx(Platform::registry::kHkeyLocalMachine,
                                           "Software\\Microsoft\\Windows\\CurrentVersion",
                                           Platform::registry::kKeyAllAccess, &media, nullptr);
        const std::string mediaPath = Platform::ProgramFolder() + "/media";
        Platform::registry::RegSetValueEx(media, "MediaPath", Platform::registry::kRegSz,
                                          reinterpret_cast<const uint8_t*>(mediaPath.c_str()),
                                          uint32_t(mediaPath.size() + 1));
        Platform::registry::RegCloseKey(media);
        // The program's own translation file, beside it.
        CSplashScreenDlg::SetTranslationFolderForTesting(Platform::ProgramFolder());
        modal.On<CSplashScreenDlg>([this](CSplashScreenDlg&) {
            sandbox.timers.Advance(1000);
            return -1;
        });
        ImagoraOpener() = [this](const std::string& path) { browser.push_back(path); };
    }
    ~Road() override {
        ReplugUnpluggedFireCameras();
        ImagoraOpener() = nullptr;
        Platform::NamedMutex::RemoveForTesting("CindraMutex");
    }

    // The program from its start-up to its end, with `script` as the user of its main dialog.
    void RunProgram(const std::function<void(CTethrixDlg&)>& script) {
        int runs = 0;
        modal.On<CTethrixDlg>([&](CTethrixDlg& dialog) {
            ++runs;
            script(dialog);
            return 2;
        });
        CoreRoot core;
        {
            CTethrixApp app(core, sandbox.RuntimeFolder());
            EXPECT_FALSE(app.InitInstance());
            app.ExitInstance();
        }
        EXPECT_EQ(runs, 1);
        for (const auto& shown : sandbox.boxes.shown) ADD_FAILURE() << "message: " << shown.text;
    }

    void Tick() {
        sandbox.timers.Advance(CTethrixDlg::kTimerPeriodMs);
        QCoreApplication::processEvents();
    }
    static void Select(CTethrixDlg& dialog, int index) {
        ASSERT_GE(index, 0);
        dialog.CameraCombo()->setCurrentIndex(index);
        emit dialog.CameraCombo()->activated(index);
    }
    // The combo index of the camera whose name or model is `wanted`, or -1.
    static int IndexOf(CTethrixDlg& dialog, const std::string& wanted) {
        CTethrixApp* app = CTethrixApp::GetApp();
        for (int32_t i = 0; i < app->Core().GetCount(); ++i) {
            const OrxRef<TethrixCore::Camera> camera = app->Core().GetCameraAt(i);
            if (camera->GetName() == wanted || camera->GetModelName() == wanted) {
                return dialog.CameraCombo()->findText(QString::fromStdString(camera->GetName()));
            }
        }
        return -1;
    }
    static QImage Pixels(CCapturePreviewPage& page) {
        return page.PictureView().Scaled(page.PictureView().GetBitmapSize());
    }
    static void Click(CWndBase& window, int id) { window.Item<QAbstractButton>(id)->click(); }
    // The camera whose name or model is `camera` chosen, and its card folder shown as `item`
    // ("100TLX  (3)") selected on the Camera Folders page; false when the tree has no such folder.
    static bool SelectCardFolder(CTethrixDlg& dialog, const std::string& camera, const std::string& item) {
        Select(dialog, IndexOf(dialog, camera));
        Activate(dialog, 0);
        CFoldersPage& page = *dialog.FoldersPage();
        page.RefreshFolderTree();
        const auto found = page.Tree()->findItems(QString::fromStdString(item), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) return false;
        page.Tree()->setCurrentItem(found.front());
        return true;
    }
    static void Activate(CTethrixDlg& dialog, int page) { dialog.Sheet()->SetActivePage(page); }
    // Copy... of the SDK camera's card folder of three pictures into the destination, with
    // Delete From Card After Copying; no message comes.
    void CopyTheSdkCardFolderAndDelete(CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kSdkModel));
        Activate(dialog, 0);
        CFoldersPage& page = *dialog.FoldersPage();
        page.RefreshFolderTree();
        const auto found = page.Tree()->findItems("100TLX  (3)", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << "three pictures on the card";
        page.Tree()->setCurrentItem(found.front());
        page.Item<QCheckBox>(CFoldersPage::kDeleteAfterCopying)->setChecked(true);
        modal.On<CFileSaveDialog>([this](CFileSaveDialog& copyTo) {
            copyTo.ShowFolder(destination);
            Click(copyTo, CFileSaveDialog::kAccept);
            return -1;
        });
        Click(page, CFoldersPage::kCopyButton);
        EXPECT_TRUE(sandbox.boxes.shown.empty()) << sandbox.boxes.shown.front().text;
    }

    // The simulated bus lives as long as the process: a camera a test unplugged is plugged in
    // again, so that the next test in this process meets the studio of the scene.
    static void ReplugUnpluggedFireCameras() {
        auto* bus = dynamic_cast<simfire::SimFireBus*>(Platform::fw1394::InstalledBus());
        if (bus == nullptr || !bus->Cameras().empty()) return;
        for (const auto& camera : simstudio::FireScene::CamerasFor(std::getenv("TETHRIX_SIMULATE")))
            bus->Plug(camera.Config());
    }
    // The SDK's simulated bus and its one camera.
    static simfire::SimFireBus& FireBus() {
        auto* bus = dynamic_cast<simfire::SimFireBus*>(Platform::fw1394::InstalledBus());
        EXPECT_NE(bus, nullptr);
        return *bus;
    }
    static uint32_t FireCamera() { return FireBus().Cameras().at(0); }
    static Bytes CameraFile(const std::string& path) {
        Bytes bytes;
        FireBus().WithCamera(FireCamera(), [&](simfire::SimFireCamera& c) { c.Fs().Contents(path, &bytes); });
        return bytes;
    }
    static uint32_t CameraFiles(const std::string& folder) {
        uint32_t count = 0;
        FireBus().WithCamera(FireCamera(), [&](simfire::SimFireCamera& c) { count = c.Fs().FileCount(folder); });
        return count;
    }
    static void ExpectTheScsiCameraUntouched() {
        auto* scsi = dynamic_cast<simscsi::SimScsiBus*>(Platform::aspi::InstalledBus());
        ASSERT_NE(scsi, nullptr) << "the studio has a SCSI bus";
        EXPECT_FALSE(scsi->Adapters().empty()) << "with the SCSI camera's adapter";
        EXPECT_EQ(scsi->Counters().submitted, 0u) << "no command reached the SCSI camera: its card is as it was";
    }

    // Take Picture, then the plug-in camera's and the program's work until `done` or five ticks.
    void ShootWith(CTethrixDlg& dialog, qlnxsim::SimPlugin& plugIn, const std::function<bool()>& done) {
        Click(dialog, CTethrixDlg::kTakePicture);
        for (int i = 0; i < 5 && !done(); ++i) {
            plugIn.Pump();
            Tick();
        }
        Tick();
    }
    // The camera combo and Save Images can be used: no capture holds them.
    static bool CombosEnabled(CTethrixDlg& dialog) {
        return dialog.CameraCombo()->isEnabled() &&
               dialog.CapturePage()->GetDlgItem(CCapturePage::kSaveImagesCombo)->isEnabled();
    }

    // The copy lets pending events run at its first progress report: `rule` reaches the SDK's
    // camera then, in the middle of the transfer.
    static void FaultAtTheCopysFirstProgress(CTethrixDlg& dialog, const simfire::FaultRule& rule) {
        QMetaObject::invokeMethod(
            &dialog, [rule] { FireBus().AddFault(FireCamera(), rule); }, Qt::QueuedConnection);
    }
    // The camera leaves the bus 600 bytes into its next read.
    static simfire::FaultRule UnplugDuringARead() {
        simfire::FaultRule unplug = simfire::ActionOn(0xE2, simfire::FaultAction::kUnplugDuringData);
        unplug.bytes = 600;
        return unplug;
    }

    // Set Up... on the Capture Session page: the destination with base "IMG_", 4 digits, from 7.
    void SetUpDestination(CTethrixDlg& dialog) {
        modal.On<CFileSaveDialog>([this](CFileSaveDialog& setUp) {
            setUp.ShowFolder(destination);
            if (setUp.IsDlgButtonChecked(CFileSaveDialog::kRename) == 0) Click(setUp, CFileSaveDialog::kRename);
            setUp.SetDlgItemText(CFileSaveDialog::kBaseName, "IMG_");
            setUp.SetDlgItemText(CFileSaveDialog::kDigits, "4");
            setUp.SetDlgItemText(CFileSaveDialog::kStart, "7");
            EXPECT_TRUE(Grab(setUp, "destination-dialog"));
            Click(setUp, CFileSaveDialog::kAccept);
            return -1;
        });
        Activate(dialog, 1);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
    }
    // The SDK camera chosen, the destination set up, Automatic Save To Computer.
    void StartAutomaticSave(CTethrixDlg& dialog) {
        Select(dialog, IndexOf(dialog, kSdkModel));
        SetUpDestination(dialog);
        auto* mode = dialog.CapturePage()->Item<QComboBox>(CCapturePage::kSaveImagesCombo);
        mode->setCurrentIndex(1);
        emit mode->activated(1);
        ASSERT_TRUE(dialog.CapturePage()->Engine() && dialog.CapturePage()->Engine()->IsRunning());
    }
    // Take Picture, and the camera's statuses about it with the SDK: a further command waits
    // until the camera's status thread has taken what the camera sent.
    static void TakePictures(CTethrixDlg& dialog, int count) {
        for (int i = 0; i < count; ++i) Click(dialog, CTethrixDlg::kTakePicture);
        dialog.CurrentCamera()->GetTime();
    }

    // Profile items of a session that saves on request: the shooting destination, "Shot_" and
    // three digits from 1, renaming on, and the image browser opening what was saved.
    void SeedManualSaving() {
        SeedSaving("Shot_*", 3, 1, 2);
        ProfileItemManager().WriteInt(kOpenImagesAfterCopying, 1);
    }
    // Profile items of a session that saves to the shooting destination, renaming on.
    void SeedSaving(const std::string& baseName, int32_t digits, int32_t start, int32_t mode) {
        ProfileItemManager items;
        items.WriteString(kCaptureCopyToPath, destination);
        items.WriteString(kCopyToBasename, baseName);
        items.WriteInt(kCopyToNumDigits, digits);
        items.WriteInt(kCopyToStartFrom, start);
        items.WriteInt(kSaveImagesMode, mode);
        items.WriteInt(kRenameEnabled, 1);
    }
    // The plug-in camera chosen, the Capture Preview page shown and a picture taken and previewed.
    void TakeAndPreview(CTethrixDlg& dialog, qlnxsim::SimPlugin& gen4) {
        Select(dialog, IndexOf(dialog, kPlugInCamera));
        Activate(dialog, 2);
        CCapturePreviewPage& page = *dialog.PreviewPage();
        ASSERT_TRUE(page.CaptureManager()) << "the plug-in camera's session runs";
        Click(dialog, CTethrixDlg::kTakePicture);
        for (int i = 0; i < 5 && page.PictureView().GetBitmapSize().isEmpty(); ++i) {
            gen4.Pump();
            Tick();
        }
        ASSERT_FALSE(page.PictureView().GetBitmapSize().isEmpty()) << "the chart is previewed";
    }

    // The message box the program showed for `text`, as it showed it, saved as
    // <build>/artifacts/<name>.png.
    bool GrabMessage(const std::string& text, const std::string& name) const {
        return SavePicture(shownBoxes.PictureOf(text), name);
    }

    uitest::UiSandbox sandbox;
    // The program's own boxes, recorded in the sandbox's recorder as they are shown.
    uitest::ShownMessageBoxes shownBoxes{sandbox.boxes};
    uitest::ScriptedModal modal;
    std::string destination;
    Names browser;
};

// The Capture Preview page of the plug-in camera, in a session that saves on request.
class PreviewRoad : public Road {
protected:
    PreviewRoad() { SeedManualSaving(); }

    // The program with a picture of the plug-in camera previewed, then `script` on the page;
    // `beforePicture` runs just before the picture is taken.
    void RunPreview(const std::function<void(CTethrixDlg&, CCapturePreviewPage&)>& script,
                    const std::function<void()>& beforePicture = {}) {
        ASSERT_TRUE(gen4.Loaded());
        RunProgram([&](CTethrixDlg& dialog) {
            CCapturePreviewPage& page = *dialog.PreviewPage();
            if (beforePicture) beforePicture();
            ASSERT_NO_FATAL_FAILURE(TakeAndPreview(dialog, gen4));
            script(dialog, page);
        });
    }

    qlnxsim::SimPlugin gen4{"TLXGen4Body.dll"};
};

// A hook the plug-in simulator calls at a chosen call of an entry point.
struct ReadHook {
    std::function<void()> run;
    static void Call(void* user) { static_cast<ReadHook*>(user)->run(); }
};

}  // namespace roadtest
