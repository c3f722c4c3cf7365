#include "ui/app/CTethrixApp.h"

#include <QApplication>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

#include "camera_core/CoreErrorCodes.h"
#include "foundation/EndedError.h"
#include "platform/Clock.h"
#include "platform/folders/SystemFolders.h"
#include "ui/app/CSplashScreenDlg.h"
#include "ui/app/NewHandler.h"
#include "ui/context/StartUpSteps.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MainWindow.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/profile/AppProfile.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/services/SoundPlayer.h"

namespace TethrixUi {

namespace {

constexpr int kOleFailed = 60041;
constexpr int kAlreadyRunning = 60042;
constexpr int kNoDrivers = 60027;
constexpr int kDriverTooOld = 60089;
constexpr int kOutOfMemory = 60031;
constexpr int kSearching = 59507;
constexpr int kSecondsUnit = 60115;

constexpr size_t kMaxPathBytes = 260;

constexpr int kEndOK = 1;
constexpr int kEndCancel = 2;

struct FamilyMessage {
    const char* family;
    int message;
};
// Read in this order, whatever order the flags are stored in.
constexpr FamilyMessage kFamilies[] = {
    {"SCSI", 60024},
    {"Gen3Body", 60025},
    {"Gen4Body", 60048},
    {"OmniBack", 60037},
};

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Makes the dialog the main window for its life.
class MainWindowScope {
public:
    MainWindowScope(CTethrixDlg*& slot, CTethrixDlg& dialog) : slot_(slot) {
        slot_ = &dialog;
        AfxSetMainWnd(&dialog);
    }
    ~MainWindowScope() {
        slot_ = nullptr;
        AfxSetMainWnd(nullptr);
    }
    MainWindowScope(const MainWindowScope&) = delete;
    MainWindowScope& operator=(const MainWindowScope&) = delete;

private:
    CTethrixDlg*& slot_;
};

}  // namespace

CTethrixApp::CTethrixApp(CoreRootApi& core, std::string instanceFolder)
    : core_(core), record_(std::move(instanceFolder)) {
    SetAppTitle(LoadEnglishString(kAppTitle));
}

CTethrixApp::~CTethrixApp() { activation_.StopListening(); }

CTethrixApp* CTethrixApp::GetApp() { return dynamic_cast<CTethrixApp*>(AppContext::Current()); }

std::function<bool()>& CTethrixApp::OleInit() {
    static std::function<bool()> init = [] { return true; };
    return init;
}

bool CTethrixApp::InitInstance() {
    Guarded("CTethrixApp::InitInstance", [&] { StartUp(); });
    return false;
}

bool CTethrixApp::StartUp() {
    const StartUpSteps steps;
    return RunStartUp();
}

bool CTethrixApp::RunStartUp() {
    AppProfile::SetRegistryKey("Talvo");
    AppProfile::SetProfileName(LoadEnglishString(kAppTitle));

    // The picture is the first thing to appear: everything up to the driver check runs while
    // it is shown, in its own order, and the splash ends once its second is over.
    bool ready = false;
    CSplashScreenDlg splash;
    splash.SetWorkWhileShown([&] { ready = PrepareWhileSplashShown(splash); });
    splash.DoModal();
    StartUpStepDone("splash");
    if (!ready) return false;
    RunMainLoop();
    return false;
}

bool CTethrixApp::PrepareWhileSplashShown(CSplashScreenDlg& splash) {
    try {
        core_.CreateColorEngine();
    } catch (...) {
        PictavelCore::LogEndedError("CTethrixApp::PrepareWhileSplashShown",
                                    "the colour engine keeps its own error code");
    }
    StartUpStepDone("colour engine");
    if (!splash.LoadUILanguage()) return false;

    SetAppTitle(LoadUIString(kAppTitle));
    if (!OleInit()()) {
        AfxMessageBox(LoadUIString(kOleFailed));
        return false;
    }
    TethrixUi::InstallNewHandler();

    record_.Open();
    incremented_ = true;
    if (record_.IncrementCounter() != 0) {
        AfxMessageBox(LoadUIString(kAlreadyRunning));
        ActivateRunningInstance();
        return false;
    }

    const std::string program = Platform::ProgramPath();
    if (!program.empty() && program.size() < kMaxPathBytes) AppProfile::WriteProfileString("Settings", "Path", program);
    StartUpStepDone("single instance");
    if (!OpenCameraDrivers()) return false;
    StartUpStepDone("camera drivers");

    core_.CreateImagePool();
    imagePoolMade_ = true;
    core_.CreateMemoryPool();
    memoryPoolMade_ = true;
    TethrixUi::RemoveNewHandler();
    StartUpStepDone("pools");
    return CheckCameraDrivers() != 2;
}

bool CTethrixApp::OpenCameraDrivers() {
    rootMade_ = core_.GetInstance();
    if (!rootMade_) return true;  // the family check ends start-up
    try {
        core_.OpenDriver();
    } catch (const OrxErrp& error) {
        const int32_t code = error ? error->GetCode() : 0;
        if (code == TethrixCore::kErrFamilyMissing) return true;
        AfxMessageBox(LoadUIString(code == TethrixCore::kErrDriverTooOld ? kDriverTooOld : kNoDrivers));
        return false;
    } catch (...) {
        AfxMessageBox(LoadUIString(kNoDrivers));
        return false;
    }
    return true;
}

void CTethrixApp::RunMainLoop() {
    int endCode = 3;
    int failedInARow = 0;
    for (;;) {
        if (SearchForCameras() == 0) return;
        StartUpStepDone("camera search");
        bool failed = false;
        try {
            CTethrixDlg dialog(core_);
            MainWindowScope scope(mainDialog_, dialog);
            endCode = dialog.DoModal();
        } catch (const OrxErrp& error) {
            failed = true;
            if (error && error->GetCode() == TethrixUi::kErrOutOfMemory) AfxMessageBox(LoadUIString(kOutOfMemory));
        } catch (...) {
            PictavelCore::LogEndedError("CTethrixApp::RunMainLoop",
                                        "the dialog is shown once more, then the program ends");
            failed = true;
        }
        // A dialog that fails on every pass would loop for ever without a window.
        failedInARow = failed ? failedInARow + 1 : 0;
        if (failedInARow >= 2) return;
        if (endCode == kEndOK || endCode == kEndCancel) return;
    }
}

int CTethrixApp::ExitInstance() {
    SoundPlayer::Current().Stop();
    if (published_) {
        activation_.StopListening();
        record_.ExchangeToken(0);
        published_ = false;
    }
    if (incremented_) {
        record_.DecrementCounter();
        incremented_ = false;
    }
    DeleteSingletons();
    TethrixUi::RemoveNewHandler();
    return 0;
}

void CTethrixApp::DeleteSingletons() {
    try {
        if (imagePoolMade_) core_.DeleteImagePool();
        imagePoolMade_ = false;
        if (rootMade_) core_.DeleteRoot();
        rootMade_ = false;
        if (memoryPoolMade_) core_.DeleteMemoryPool();
        memoryPoolMade_ = false;
        if (core_.HasColorEngine()) core_.DeleteColorEngine();
    } catch (...) {
        PictavelCore::LogEndedError("CTethrixApp::DeleteSingletons", "shut-down goes on whatever a destructor reports");
    }
}

int CTethrixApp::SearchForCameras() {
    auto box = std::make_unique<CModelessMsgBox>(kSearching);
    box->Open(nullptr, true);
    for (;;) {
        try {
            if (!core_.HasRoot()) ThrowOrxError("CTethrixApp::SearchForCameras", TethrixCore::kErrNoCamera);
            core_.UpdateCameraList();
            return 1;
        } catch (const OrxErrp& error) {
            if (!error || error->GetCode() != TethrixCore::kErrNoCamera || !core_.HasRoot()) {
                box.reset();
                AfxMessageBox(LoadUIString(kCannotSearch));
                return 0;
            }
        } catch (...) {
            box.reset();
            AfxMessageBox(LoadUIString(kNoCameraText));
            return 0;
        }
        Platform::SleepMs(1);
        if (box->PumpAndCheckCancel()) return 0;
    }
}

int CTethrixApp::CheckCameraDrivers() {
    if (!core_.HasRoot()) return 2;
    int open = 0;
    for (const FamilyMessage& family : kFamilies) {
        if (core_.FamilyOpen(family.family)) {
            ++open;
        } else {
            AfxMessageBox(LoadUIString(family.message));
        }
    }
    if (open == 0) return 2;
    return open == int(std::size(kFamilies)) ? 0 : 1;
}

void CTethrixApp::PublishMainWindow() {
    QWidget* main = AfxGetMainWnd();
    const uint32_t token = main != nullptr ? uint32_t(::getpid()) : 0;
    record_.ExchangeToken(token);
    published_ = true;
    if (token != 0) activation_.Listen(record_.Folder(), token, [this] { BringToFront(); });
}

void CTethrixApp::BringToFront() {
    QWidget* main = AfxGetMainWnd();
    QWidget* popup = QApplication::activeModalWidget();
    if (popup == nullptr) popup = main;
    if (popup == nullptr) return;
    if (main != nullptr && main->isMinimized()) main->showNormal();

    popup->raise();
    popup->activateWindow();
}

void CTethrixApp::ActivateRunningInstance() {
    const uint32_t token = record_.ReadToken();
    if (token == 0) return;
    InstanceActivation::RequestActivation(record_.Folder(), token);
}

void CTethrixApp::UpdateCaptureStatistics() {
    float rawRate = 0.0f;
    int32_t copies = 0;
    core_.GetTransferRate(rawRate, copies);
    float effectiveRate = 0.0f;
    core_.GetElapsedRate(effectiveRate);
    const TethrixCore::TransferCounters counters = core_.GetTransferCounters();
    const float elapsed = float(double(uint32_t(counters.lastTick - counters.firstTick)) * 0.001);
    const float transfer = float(double(counters.milliseconds) * 0.001);
    const std::string unit = LoadUIString(kSecondsUnit);
    filesCopiedText = std::to_string(copies);
    rawRateText = Format("%3.2f MB/sec", rawRate);
    elapsedTimeText = Format("%3.2f", elapsed) + unit;
    transferTimeText = Format("%3.2f", transfer) + unit;
    effectiveRateText = Format("%3.2f MB/sec", effectiveRate);
}

void CTethrixApp::ResetStatistics() {
    core_.ResetTransferStatistics();
    UpdateCaptureStatistics();
}

}  // namespace TethrixUi
