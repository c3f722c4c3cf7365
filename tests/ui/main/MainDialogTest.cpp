// The main dialog over a fake core root: the camera list and switches, removals, the tick,
// Take Picture, the stored page and mode, busy captures, closing, and its texts.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/ui/support/FakeCamera.h"
#include "tests/ui/support/FakeCoreRoot.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CTethrixApp.h"
#include "ui/dialogs/CYesNoMsgDlg.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/pages/CInfoPage.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/profile/AppProfile.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"
#include "ui/services/OpenInImagora.h"

namespace {

using namespace TethrixUi;
using Log = std::vector<std::string>;

class LoggingFolders : public CFoldersPage {
public:
    LoggingFolders(CTethrixDlg& d, Log& log) : CFoldersPage(d), log_(log) {}
    void RefreshFolderTree() override { log_.push_back("Folders.RefreshFolderTree"); }
    Log& log_;
};
class LoggingCapture : public CCapturePage {
public:
    LoggingCapture(CTethrixDlg& d, Log& log) : CCapturePage(d), log_(log) {}
    void ReleaseCopyEngine() override { log_.push_back("Capture.ReleaseCopyEngine"); }
    void OnCameraChanged() override { log_.push_back("Capture.OnCameraChanged"); }
    void CopyNext() override { log_.push_back("Capture.CopyNext"); }
    void Refresh() override { log_.push_back("Capture.Refresh"); }
    void OnSetUp() override { log_.push_back("Capture.OnSetUp"); }
    Log& log_;
};
class LoggingPreview : public CCapturePreviewPage {
public:
    LoggingPreview(CTethrixDlg& d, Log& log) : CCapturePreviewPage(d), log_(log) {}
    void FinishCaptureSession() override { log_.push_back("Preview.FinishCaptureSession"); }
    void OnCameraChanged() override { log_.push_back("Preview.OnCameraChanged"); }
    void TakePicture() override { log_.push_back("Preview.TakePicture"); }
    void Refresh() override { log_.push_back("Preview.Refresh"); }
    Log& log_;
};
class LoggingProperties : public CPropertiesPage {
public:
    LoggingProperties(CTethrixDlg& d, Log& log) : CPropertiesPage(d), log_(log) {}
    void OnCameraChanged() override { log_.push_back("Properties.OnCameraChanged"); }
    Log& log_;
};
class LoggingInfo : public CInfoPage {
public:
    LoggingInfo(CTethrixDlg& d, Log& log) : CInfoPage(d), log_(log) {}
    void OnCameraChanged() override { log_.push_back("Info.OnCameraChanged"); }
    Log& log_;
};

class TestDialog : public CTethrixDlg {
public:
    explicit TestDialog(CoreRootApi& core) : CTethrixDlg(core) {}
    Log log;

protected:
    void CreatePages() override {
        foldersPage_ = std::make_unique<LoggingFolders>(*this, log);
        capturePage_ = std::make_unique<LoggingCapture>(*this, log);
        previewPage_ = std::make_unique<LoggingPreview>(*this, log);
        propertiesPage_ = std::make_unique<LoggingProperties>(*this, log);
        infoPage_ = std::make_unique<LoggingInfo>(*this, log);
    }
};

class MainDialog : public ::testing::Test {
protected:
    MainDialog() : app(core, sandbox.RuntimeFolder()) { core.GetInstance(); }

    OrxRef<uitest::FakeCamera> Plug(const std::string& name) {
        OrxRef<uitest::FakeCamera> camera(new uitest::FakeCamera(name));
        core.Plug(camera.Get());
        return camera;
    }
    // Runs a dialog with `script`; answers the end code.
    int Run(const std::function<int(TestDialog&)>& script) {
        modal.On<TestDialog>(script);
        TestDialog dialog(core);
        return dialog.DoModal();
    }
    void Tick() { sandbox.timers.Advance(CTethrixDlg::kTimerPeriodMs); }
    static void Select(TestDialog& dialog, int index) {
        dialog.CameraCombo()->setCurrentIndex(index);
        emit dialog.CameraCombo()->activated(index);
    }
    static std::vector<std::string> ComboItems(TestDialog& dialog) {
        std::vector<std::string> items;
        for (int i = 0; i < dialog.CameraCombo()->count(); ++i)
            items.push_back(dialog.CameraCombo()->itemText(i).toStdString());
        return items;
    }

    uitest::UiSandbox sandbox;
    uitest::ScriptedModal modal;
    uitest::FakeCoreRoot core;
    CTethrixApp app;
};

TEST_F(MainDialog, ListsEveryCameraByNameAndListensToEach) {
    auto a = Plug("TLX Alpha");
    auto b = Plug("TLX Beta");
    Run([&](TestDialog& dialog) {
        EXPECT_EQ(ComboItems(dialog), (std::vector<std::string>{"TLX Alpha", "TLX Beta"}));
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Alpha");
        EXPECT_TRUE(a->HasListener(&dialog));
        EXPECT_TRUE(b->HasListener(&dialog));
        return 2;
    });
    // The dialog has gone: no camera keeps it as a listener.
    EXPECT_FALSE(a->HasListener(nullptr));
    EXPECT_EQ(a->ListenerCount(), 1u);  // the camera list only
    EXPECT_EQ(b->ListenerCount(), 1u);
}

TEST_F(MainDialog, ACameraSwitchMovesTheFoldersListenerAndCallsThePagesInOrder) {
    auto a = Plug("TLX Alpha");
    auto b = Plug("TLX Beta");
    Run([&](TestDialog& dialog) {
        dialog.log.clear();
        Select(dialog, 1);
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Beta");
        EXPECT_TRUE(b->HasListener(dialog.FoldersPage()));
        EXPECT_FALSE(a->HasListener(dialog.FoldersPage()));
        EXPECT_EQ(dialog.log, (Log{"Preview.FinishCaptureSession", "Capture.ReleaseCopyEngine",
                                   "Preview.OnCameraChanged", "Info.OnCameraChanged", "Folders.RefreshFolderTree",
                                   "Properties.OnCameraChanged", "Capture.OnCameraChanged", "Capture.Refresh"}));
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        Select(dialog, 0);
        EXPECT_TRUE(a->HasListener(dialog.FoldersPage()));
        EXPECT_FALSE(b->HasListener(dialog.FoldersPage()));
        return 2;
    });
    EXPECT_EQ(a->ListenerCount(), 1u);
}

TEST_F(MainDialog, RemovingTheCurrentCameraSelectsTheOneLeft) {
    auto a = Plug("TLX Alpha");
    Plug("TLX Beta");
    Run([&](TestDialog& dialog) {
        a->RemoveAtNextPoll();
        Tick();
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Beta");
        EXPECT_EQ(ComboItems(dialog), std::vector<std::string>{"TLX Beta"});
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        return 2;
    });
    EXPECT_TRUE(sandbox.boxes.shown.empty());
}

TEST_F(MainDialog, RemovingAnotherCameraOnlyRefreshesTheList) {
    Plug("TLX Alpha");
    auto b = Plug("TLX Beta");
    Run([&](TestDialog& dialog) {
        dialog.log.clear();
        b->RemoveAtNextPoll();
        Tick();
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Alpha");
        EXPECT_EQ(ComboItems(dialog), std::vector<std::string>{"TLX Alpha"});
        EXPECT_EQ(dialog.log, Log{});
        return 2;
    });
}

TEST_F(MainDialog, RemovingTheLastCameraHidesTheDialogSearchesAndComesBackWithTheNewCamera) {
    auto a = Plug("TLX Alpha");
    bool hiddenDuringSearch = false;
    Run([&](TestDialog& dialog) {
        a->RemoveAtNextPoll();
        core.updateErrors = {10402, 10402};
        core.onUpdate = [&] {
            hiddenDuringSearch = hiddenDuringSearch || !dialog.isVisible();
            if (core.updateErrors.empty()) Plug("TLX Gamma");
        };
        Tick();
        EXPECT_TRUE(hiddenDuringSearch);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Gamma");
        EXPECT_EQ(ComboItems(dialog), std::vector<std::string>{"TLX Gamma"});
        EXPECT_FALSE(dialog.IsEnded());
        return 2;
    });
}

TEST_F(MainDialog, CancellingTheSearchAfterTheLastCameraWentClosesTheDialog) {
    auto a = Plug("TLX Alpha");
    const int code = Run([&](TestDialog& dialog) {
        a->RemoveAtNextPoll();
        core.updateErrors = {777};
        Tick();
        QCoreApplication::processEvents();  // the posted close
        EXPECT_TRUE(dialog.IsEnded());
        return -1;
    });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(sandbox.boxes.Texts(), std::vector<std::string>{LoadUIString(60029)});
}

TEST_F(MainDialog, EachTickPollsOpensQueuedImagesAndRestartsTheTimer) {
    Plug("TLX Alpha");
    std::vector<std::string> opened;
    ImagoraOpener() = [&](const std::string& path) { opened.push_back(path); };
    Run([&](TestDialog& dialog) {
        dialog.ImagoraQueue() = {"/shots/a.dcr", "", "/shots/b.dcr"};
        Tick();
        EXPECT_EQ(core.CallCount("PollCameraList"), 1u);
        EXPECT_TRUE(dialog.ImagoraQueue().empty());
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        dialog.SetSaveImagesMode(1);
        dialog.log.clear();
        Tick();
        EXPECT_EQ(dialog.log, Log{"Capture.CopyNext"});
        return 2;
    });
    ImagoraOpener() = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{"/shots/a.dcr", "/shots/b.dcr"}));
}

TEST_F(MainDialog, ATickThatFailsIsSwallowedAndPollingGoesOn) {
    Plug("TLX Alpha");
    core.onPoll = [] { throw std::runtime_error("poll failed"); };
    Run([&](TestDialog& dialog) {
        Tick();
        Tick();
        EXPECT_EQ(core.CallCount("PollCameraList"), 2u);
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        return 2;
    });
}

TEST_F(MainDialog, TakePictureMapsEachErrorToItsMessage) {
    auto camera = Plug("TLX Alpha");
    struct Case {
        int32_t code;
        bool other;
        std::string message;
    };
    const std::string failed = LoadUIString(60020);
    const Case cases[] = {
        {10000, false, failed + "  " + LoadUIString(60032)},
        {24068, false, failed + "  " + LoadUIString(60032)},
        {0x120000, false, failed + "  " + LoadUIString(60032)},
        {10004, false, failed},
        {10016, false, LoadUIString(60040)},
        {0xD0000, false, LoadUIString(60040)},
        {10017, false, LoadUIString(60036)},
        // The SDK's refusal of a command is no missing card.
        {0x220000, false, failed},
        {12345, false, failed},
        {0, true, failed},
    };
    Run([&](TestDialog& dialog) {
        for (const Case& c : cases) {
            sandbox.boxes.shown.clear();
            camera->takePictureError = c.code;
            camera->takePictureThrowsOther = c.other;
            dialog.Item<QAbstractButton>(CTethrixDlg::kTakePicture)->click();
            EXPECT_EQ(sandbox.boxes.Texts(), std::vector<std::string>{c.message}) << c.code;
        }
        camera->takePictureError = 0;
        camera->takePictureThrowsOther = false;
        sandbox.boxes.shown.clear();
        dialog.OnTakePicture();
        EXPECT_TRUE(sandbox.boxes.shown.empty());
        return 2;
    });
    EXPECT_EQ(camera->pictures, 1);
}

TEST_F(MainDialog, ACameraWithACaptureManagerTakesPicturesThroughThePreviewPage) {
    auto camera = Plug("TLX Zeta");
    camera->captureManager = true;
    Run([&](TestDialog& dialog) {
        dialog.log.clear();
        dialog.OnTakePicture();
        EXPECT_EQ(dialog.log, Log{"Preview.TakePicture"});
        return 2;
    });
    EXPECT_EQ(camera->pictures, 0);
}

TEST_F(MainDialog, TheStoredPageIndexIsKeptWithinTheFivePages) {
    Plug("TLX Alpha");
    const std::pair<int32_t, int> cases[] = {{-1, 0}, {0, 0}, {4, 4}, {5, 0}, {7, 0}, {3, 3}};
    for (const auto& [stored, active] : cases) {
        ProfileItemManager().WriteInt(kCurrentPropertyPage, stored);
        Run([&, stored = stored, active = active](TestDialog& dialog) {
            EXPECT_EQ(dialog.Sheet()->GetActiveIndex(), active) << stored;
            // Pages 3 and 4 have no window until they are shown.
            EXPECT_EQ(dialog.PropertiesPage()->HasWindow(), active == 3) << stored;
            EXPECT_EQ(dialog.InfoPage()->HasWindow(), active == 4) << stored;
            EXPECT_TRUE(dialog.PreviewPage()->HasWindow());
            EXPECT_TRUE(dialog.CapturePage()->HasWindow());
            return 2;
        });
        int32_t written = -1;
        ProfileItemManager().GetInt(kCurrentPropertyPage, written);
        EXPECT_EQ(written, active) << stored;
    }
}

TEST_F(MainDialog, ManualSaveWithACameraWithoutCaptureManagerBecomesAutomaticAndIsStored) {
    Plug("TLX Alpha");
    ProfileItemManager().WriteInt(kSaveImagesMode, 2);
    Run([&](TestDialog& dialog) {
        EXPECT_EQ(dialog.SaveImagesMode(), 1);
        return 2;
    });
    int32_t stored = 0;
    ProfileItemManager().GetInt(kSaveImagesMode, stored);
    EXPECT_EQ(stored, 1);
}

TEST_F(MainDialog, ManualSaveStaysForACameraWithACaptureManager) {
    Plug("TLX Zeta")->captureManager = true;
    ProfileItemManager().WriteInt(kSaveImagesMode, 2);
    Run([&](TestDialog& dialog) {
        EXPECT_EQ(dialog.SaveImagesMode(), 2);
        return 2;
    });
}

TEST_F(MainDialog, ShuttersOfTheCurrentCameraWhileSavingAutomaticallyHoldTheCombosUntilTheirCapturesEnd) {
    auto a = Plug("TLX Alpha");
    Run([&](TestDialog& dialog) {
        dialog.SetSaveImagesMode(1);
        a->RaiseShutter();
        EXPECT_TRUE(dialog.CameraCombo()->isEnabled());
        EXPECT_EQ(dialog.BusyCaptures(), 0);
        return 2;
    });
    auto b = Plug("TLX Beta");
    Run([&](TestDialog& dialog) {
        dialog.SetSaveImagesMode(1);
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Alpha");
        QWidget* saveImages = dialog.CapturePage()->GetDlgItem(CCapturePage::kSaveImagesCombo);
        a->RaiseShutter();
        a->RaiseShutter();
        // The other camera's pictures stay on its card: nothing here would ever end them.
        b->RaiseShutter();
        EXPECT_FALSE(dialog.CameraCombo()->isEnabled());
        EXPECT_FALSE(saveImages->isEnabled());
        EXPECT_EQ(dialog.BusyCaptures(), 2);
        // To Camera Card, as the camera's own setting may make it, holds nothing.
        dialog.SetSaveImagesMode(0);
        EXPECT_EQ(dialog.BusyCaptures(), 0);
        EXPECT_TRUE(dialog.CameraCombo()->isEnabled());
        EXPECT_TRUE(saveImages->isEnabled());
        a->RaiseShutter();
        EXPECT_EQ(dialog.BusyCaptures(), 0);
        dialog.SetSaveImagesMode(1);
        a->RaiseShutter();
        a->RaiseShutter();
        EXPECT_EQ(dialog.BusyCaptures(), 2);
        dialog.OnCaptureEnded();
        EXPECT_EQ(dialog.BusyCaptures(), 1);
        EXPECT_FALSE(dialog.CameraCombo()->isEnabled()) << "one capture still saving";
        dialog.OnCaptureEnded();
        EXPECT_TRUE(dialog.CameraCombo()->isEnabled());
        EXPECT_TRUE(saveImages->isEnabled());
        a->RaiseShutter();
        a->RaiseShutter();
        dialog.OnCaptureEnded(true);
        EXPECT_EQ(dialog.BusyCaptures(), 0) << "a copy that gave up ends every counted capture";
        EXPECT_TRUE(dialog.CameraCombo()->isEnabled());
        dialog.OnCaptureEnded();
        EXPECT_EQ(dialog.BusyCaptures(), 0) << "never below 0";
        return 2;
    });
}

TEST_F(MainDialog, EscapeKeepsTheWindowAndTheCloseBoxEndsWithTwoAfterTheCaptureSessionIsFinished) {
    Plug("TLX Alpha");
    Log escapeLog;
    Log closeLog;
    bool endedByEscape = true;
    EXPECT_EQ(Run([&](TestDialog& dialog) {
                  dialog.log.clear();
                  QTest::keyClick(&dialog, Qt::Key_Escape);
                  QTest::keyClick(dialog.CameraCombo(), Qt::Key_Escape);
                  endedByEscape = dialog.IsEnded();
                  escapeLog = dialog.log;
                  dialog.close();
                  closeLog = dialog.log;
                  return -1;
              }),
              2);
    EXPECT_FALSE(endedByEscape);
    EXPECT_EQ(escapeLog, Log{});
    EXPECT_EQ(closeLog, Log{"Preview.FinishCaptureSession"});
}

TEST_F(MainDialog, MessagesFromThePagesReachTheirHandlers) {
    Plug("TLX Alpha");
    Run([&](TestDialog& dialog) {
        dialog.log.clear();
        dialog.PostMessage(WM_FOLDERS_CHANGED);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.SendMessage(WM_CAPTURE_PATH_INVALID), 0);
        EXPECT_EQ(dialog.log, (Log{"Folders.RefreshFolderTree", "Capture.OnSetUp"}));
        return 2;
    });
}

TEST_F(MainDialog, TheImageBrowserPathIsReadOnlyWhenItFitsWithItsTerminator) {
    namespace reg = Platform::registry;
    Plug("TLX Alpha");
    for (const size_t length : {size_t(0), size_t(12), size_t(259), size_t(260), size_t(400)}) {
        reg::HKey key = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyClassesRoot, LoadEnglishString(59907).c_str(), reg::kKeyAllAccess, &key,
                                      nullptr),
                  0);
        const std::string value(length, 'p');
        ASSERT_EQ(reg::RegSetValueEx(key, nullptr, reg::kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                                     uint32_t(value.size() + 1)),
                  0);
        reg::RegCloseKey(key);
        Run([&](TestDialog& dialog) {
            EXPECT_EQ(dialog.ImagoraServerPath(), length <= 259 ? value : std::string()) << length;
            return 2;
        });
    }
}

TEST_F(MainDialog, SoundSettingsFallBackToTheShippedSounds) {
    Plug("TLX Alpha");
    ProfileItemManager items;
    items.WriteInt(kAudioNotificationEnabled, 5);
    items.WriteString(kErrorTransferSound, sandbox.Folder() + "/gone.wav");
    const std::string success = sandbox.Folder() + "/yes.wav";
    std::FILE* file = std::fopen(success.c_str(), "w");
    std::fclose(file);
    items.WriteString(kPerfectTransferSound, success);
    Run([](TestDialog&) { return 2; });
    EXPECT_EQ(app.audibleNotification, 0);
    EXPECT_EQ(app.successSound, success);
    EXPECT_EQ(app.errorSound, "./sounds/bad.wav");
}

TEST_F(MainDialog, AFirmwareUpdateIsRecommendedWithTheWarningDialog) {
    Plug("TLX Pro Zeta")->firmwareRecommended = true;
    std::string warning;
    modal.On<CYesNoMsgDlg>([&](CYesNoMsgDlg& dialog) {
        warning = dialog.GetDlgItemText(CYesNoMsgDlg::kMessage);
        dialog.Item<QAbstractButton>(CYesNoMsgDlg::kDownload)->click();
        EXPECT_FALSE(dialog.IsEnded());
        dialog.Item<QAbstractButton>(CYesNoMsgDlg::kOk)->click();
        return -1;
    });
    Run([](TestDialog&) { return 2; });
    EXPECT_EQ(warning, LoadUIString(60087));
    EXPECT_EQ(sandbox.shell.urls, std::vector<std::string>{"https://www.example.com/tethrix/firmware"});
}

TEST_F(MainDialog, TheWindowCannotBeMadeSmallerThan755By505) {
    Plug("TLX Alpha");
    Run([](TestDialog& dialog) {
        EXPECT_EQ(dialog.MinimumClientSize(), QSize(755 - 8, 505 - 27));
        EXPECT_EQ(dialog.minimumSize(), QSize(747, 478));
        EXPECT_GE(dialog.width(), 747);
        dialog.resize(900, 700);
        EXPECT_EQ(dialog.Sheet()->geometry(), QRect(3, 50, 894, 647));
        return 2;
    });
}

TEST_F(MainDialog, ClosingStoresThePageAndThePlacement) {
    Plug("TLX Alpha");
    Run([](TestDialog& dialog) {
        dialog.Sheet()->SetActivePage(3);
        dialog.setGeometry(40, 50, 800, 600);
        return 2;
    });
    int32_t page = -1;
    ProfileItemManager().GetInt(kCurrentPropertyPage, page);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(AppProfile::GetProfileInt("Tethrix Dialog Position", "wp.left", -1), 40);
    EXPECT_EQ(AppProfile::GetProfileInt("Tethrix Dialog Position", "wp.bottom", -1), 650);
    EXPECT_EQ(sandbox.help.calls, std::vector<std::string>{"quit"});
}

bool IsMarked(const QString& text) { return text.isEmpty() || text.startsWith("[de] "); }

TEST_F(MainDialog, UnderAMarkerTranslationEveryWidgetTextIsTranslated) {
    sandbox.LoadMarkerTranslation();
    Plug("TLX Alpha");
    Run([](TestDialog& dialog) {
        EXPECT_TRUE(IsMarked(dialog.windowTitle())) << dialog.windowTitle().toStdString();
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            EXPECT_TRUE(IsMarked(button->text())) << button->text().toStdString();
        }
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_TRUE(IsMarked(label->text())) << label->text().toStdString();
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) EXPECT_TRUE(IsMarked(group->title()));
        for (int i = 0; i < dialog.Sheet()->count(); ++i) {
            EXPECT_TRUE(dialog.Sheet()->tabText(i).startsWith("[de] ")) << dialog.Sheet()->tabText(i).toStdString();
        }
        EXPECT_EQ(dialog.Item<QAbstractButton>(CTethrixDlg::kTakePicture)->text().toStdString(),
                  uitest::Marked("&Take Picture"));
        EXPECT_EQ(dialog.CameraCombo()->itemText(0), "TLX Alpha");
        return 2;
    });
}

}  // namespace

namespace {

TEST_F(MainDialog, DroppingTheCameraListDownRefreshesIt) {
    Plug("TLX Alpha");
    Run([&](TestDialog& dialog) {
        Plug("TLX Beta");
        dialog.CameraCombo()->showPopup();
        EXPECT_EQ(ComboItems(dialog), (std::vector<std::string>{"TLX Alpha", "TLX Beta"}));
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Alpha");
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        dialog.CameraCombo()->hidePopup();
        return 2;
    });
}

}  // namespace
