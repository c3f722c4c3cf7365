#include "ui/main/CTethrixDlg.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "camera_core/CoreErrorCodes.h"
#include "foundation/EndedError.h"
#include "foundation/FilePathSpec.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "ui/context/AppContext.h"
#include "ui/context/CoreRootApi.h"
#include "ui/context/StartUpSteps.h"
#include "ui/dialogs/CAbout.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/dialogs/CYesNoMsgDlg.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/HelpViewer.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/pages/CInfoPage.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/pages/CameraSetting.h"
#include "ui/pages/SaveImagesMode.h"
#include "ui/profile/CWindowPlacement.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/UiArt.h"
#include "ui/services/OpenInImagora.h"

namespace TethrixUi {

using TethrixCore::Camera;

namespace {

constexpr int kAboutMenuText = 101;
constexpr uint32_t kAboutCommand = 16;
constexpr int kImagoraServerKey = 59907;
constexpr int kPlacementSection = 59908;
constexpr int kCannotTakePicture = 60020;
constexpr int kCardFull = 60032;
constexpr int kMemoryFull = 60040;
constexpr int kCardMissing = 60036;
constexpr uint32_t kServerPathBytes = 260;
constexpr int kPageCount = 5;
// How long a picture the shutter announced may keep the camera combo and Save Images held
// without a word of it from the camera: a long exposure and its read-out fit in it.
constexpr uint64_t kPictureWaitMs = 120000;

// The camera combo: dropping its list down refreshes the camera list first.
class CameraComboBox final : public QComboBox {
public:
    CameraComboBox(QWidget* parent, std::function<void()> onDropdown)
        : QComboBox(parent), onDropdown_(std::move(onDropdown)) {}
    void showPopup() override {
        Guarded("OnDropdownCameraCombo", [&] { onDropdown_(); });
        QComboBox::showPopup();
    }

private:
    std::function<void()> onDropdown_;
};

}  // namespace

std::string TakePictureMessage(int32_t code) {
    switch (code) {
        case TethrixCore::kErrCardFull:
        case 24068:
        case 0x120000:
            return LoadUIString(kCannotTakePicture) + "  " + LoadUIString(kCardFull);
        case TethrixCore::kErrMemoryFull:
        case 0xD0000:
            return LoadUIString(kMemoryFull);
        // The camera's own answer that no card takes the picture; the SDK's refusal of a
        // command (a failed read among them) is no such answer.
        case TethrixCore::kErrNoCard:
            return LoadUIString(kCardMissing);
        default:
            return LoadUIString(kCannotTakePicture);
    }
}

CTethrixDlg::CTethrixDlg(CoreRootApi& core, QWidget* parent) : CResizableDialog(kTemplate, parent), core_(core) {
    // Without a parent it blocks only itself: the help window is not held behind it.
    setWindowModality(Qt::WindowModal);
}

CTethrixDlg::~CTethrixDlg() {
    KillTimer(kTimer);
    StopListening();
    // The pages go first, then the sheet.
    if (sheet_) sheet_->DetachPages();
    foldersPage_.reset();
    capturePage_.reset();
    propertiesPage_.reset();
    infoPage_.reset();
    previewPage_.reset();
    sheet_.reset();
}

void CTethrixDlg::StopListening() {
    for (const OrxRef<Camera>& camera : listenedCameras_) {
        if (camera) camera->RemoveCameraEventCB(this);
    }
    listenedCameras_.clear();
}

void CTethrixDlg::BuildControls() {
    setWindowTitle("TALVO PROFESSIONAL TLX Tethrix");
    resize(DluX(540), DluY(350));
    auto* combo = new CameraComboBox(this, [this] { OnDropdownCameraCombo(); });
    combo->setGeometry(12, 14, 300, 26);
    connect(combo, &QComboBox::activated, this,
            [this](int) { Guarded("OnSelchangeCameraCombo", [&] { OnCameraChosen(); }); });
    RegisterItem(kCameraCombo, combo);
    auto* takePicture = new QPushButton("&Take Picture", this);
    takePicture->setGeometry(324, 12, 130, 30);
    connect(takePicture, &QPushButton::clicked, this, [this] { Guarded("OnTakePicture", [&] { OnTakePicture(); }); });
    RegisterItem(kTakePicture, takePicture);
    auto* preferences = new QPushButton("Preferences", this);
    preferences->setGeometry(width() - 236, 12, 120, 30);
    connect(preferences, &QPushButton::clicked, this, [this] { Guarded("OnPreferences", [&] { OnPreferences(); }); });
    RegisterItem(kPreferences, preferences);
    auto* help = new QPushButton("&Help", this);
    help->setGeometry(width() - 108, 12, 96, 30);
    connect(help, &QPushButton::clicked, this, [this] { Guarded("OnHelp", [&] { ShowHelp(); }); });
    RegisterItem(kHelp, help);
    for (QPushButton* button : {takePicture, preferences, help}) button->setAutoDefault(false);
}

void CTethrixDlg::CreatePages() {
    foldersPage_ = std::make_unique<CFoldersPage>(*this);
    capturePage_ = std::make_unique<CCapturePage>(*this);
    previewPage_ = std::make_unique<CCapturePreviewPage>(*this);
    propertiesPage_ = std::make_unique<CPropertiesPage>(*this);
    infoPage_ = std::make_unique<CInfoPage>(*this);
}

bool CTethrixDlg::OnInitDialog() {
    try {
        Initialise();
    } catch (...) {
        PictavelCore::LogEndedError("CTethrixDlg::OnInitDialog",
                                    "initialisation never fails visibly: at worst the dialog has no sheet");
    }
    return true;
}

void CTethrixDlg::Initialise() {
    TranslateWindowTexts(this);
    if (AppContext* app = AppContext::Current()) app->PublishMainWindow();
    hasAboutEntry_ = !LoadUIString(kAboutMenuText).empty();
    setWindowIcon(UiArt::Icon128());

    hasRoot_ = core_.GetInstance();
    if (!hasRoot_) return;
    UpdateComboCameraList();
    LoadImagoraServerPath();

    CreatePages();
    sheet_ = std::make_unique<CTXPropertySheet>(this);
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
             foldersPage_.get(), capturePage_.get(), previewPage_.get(), propertiesPage_.get(), infoPage_.get()}) {
        sheet_->AddPage(page);
    }
    sheet_->Create(this);
    // A page built on its first showing may need a larger window for its texts.
    connect(sheet_.get(), &QTabWidget::currentChanged, this,
            [this] { Guarded("ApplyMinimum", [&] { ApplyMinimum(); }); });
    for (int i = 0; i < kPageCount; ++i) sheet_->SetPageTitle(i, LoadUIString(sheet_->GetPage(i)->TitleId()));
    sheet_->show();

    AnchorControl(GetDlgItem(kHelp), AnchorTopRight, AnchorNone);
    AnchorControl(GetDlgItem(kPreferences), AnchorTopRight, AnchorNone);
    CWindowPlacement().Restore(LoadEnglishString(kPlacementSection), *this);
    LayoutSheet();

    hasRoot_ = core_.GetInstance();
    if (!hasRoot_) return;
    StartTimer();
    LoadSoundSettings();
    LoadSaveImagesMode();
    int32_t rename = 0;
    ProfileItemManager().GetInt(kRenameEnabled, rename);
    capturePage_->SetRenameWhileCapturing(rename != 0);

    initialised_ = true;
    UpdatePagesForCamera();
    ActivateStoredPage();
    foldersPage_->ShowShootToControls();
    WarnOfFirmware();
    sheet_->OnInitSheet();
    StartUpStepDone("main dialog");
}

void CTethrixDlg::LoadSoundSettings() {
    if (AppContext* app = AppContext::Current()) app->LoadSoundSettings();
}

void CTethrixDlg::LoadSaveImagesMode() {
    ProfileItemManager().GetInt(kSaveImagesMode, saveImagesMode_);
    if (currentCamera_ && !currentCamera_->HasCaptureManager() && saveImagesMode_ == 2) {
        saveImagesMode_ = 1;
        ProfileItemManager().WriteInt(kSaveImagesMode, saveImagesMode_);
    }
}

void CTethrixDlg::ActivateStoredPage() {
    int32_t index = 0;
    ProfileItemManager().GetInt(kCurrentPropertyPage, index);
    // A stored index outside the five pages, below 0 as well as above, opens the first page.
    if (index < 0 || index >= kPageCount) index = 0;
    sheet_->SetRedraw(false);
    sheet_->SetActivePage(2);
    sheet_->SetActivePage(1);
    sheet_->SetActivePage(index);
    sheet_->SetRedraw(true);
    sheet_->update();
}

void CTethrixDlg::WarnOfFirmware() {
    if (!currentCamera_ || !currentCamera_->IsFirmwareUpdateRecommended()) return;
    CYesNoMsgDlg warning(this);
    warning.SetText(LoadUIString(kFirmwareNotice));
    warning.DoModal();
}

void CTethrixDlg::UpdateComboCameraList() {
    WaitCursor wait;
    QComboBox* combo = CameraCombo();
    try {
        core_.UpdateCameraList();
        combo->clear();
        const int32_t count = core_.GetCount();
        if (count == 0) ThrowOrxError("CTethrixDlg::UpdateComboCameraList()", TethrixCore::kErrNoCamera);
        int32_t selected = -1;
        for (int32_t i = 0; i < count; ++i) {
            const OrxRef<Camera> camera = core_.GetCameraAt(i);
            const std::string name = camera->GetName();
            if (name == currentCameraName_) {
                currentCamera_ = camera;
                selected = i;
            }
            combo->addItem(QString::fromStdString(name));
            camera->AddCameraEventCB(this);
            if (std::find(listenedCameras_.begin(), listenedCameras_.end(), camera) == listenedCameras_.end()) {
                listenedCameras_.push_back(camera);
            }
        }
        if (selected < 0) {
            currentCamera_ = core_.GetCameraAt(0);
            currentCameraName_ = currentCamera_->GetName();
            selected = 0;
        }
        combo->setCurrentIndex(selected);
    } catch (const OrxErrp& error) {
        AfxMessageBox(
            LoadUIString(error && error->GetCode() == TethrixCore::kErrNoCamera ? kNoCameraText : kCannotSearch));
        PostClose();
    } catch (...) {
        AfxMessageBox(LoadUIString(kNoCameraText));
        PostClose();
    }
}

void CTethrixDlg::LoadImagoraServerPath() {
    namespace reg = Platform::registry;
    imagoraServerPath_.clear();
    reg::HKey key = 0;
    if (reg::RegOpenKeyEx(reg::kHkeyClassesRoot, LoadEnglishString(kImagoraServerKey).c_str(), reg::kKeyRead, &key) !=
        0) {
        return;
    }
    // One byte more than the value may use, so the text always ends in a NUL of our own: a
    // value that needs all 260 bytes fails with 234 and counts as absent.
    char buffer[kServerPathBytes + 1] = {};
    uint32_t size = kServerPathBytes;
    uint32_t type = 0;
    const int32_t result = reg::RegQueryValueEx(key, nullptr, &type, reinterpret_cast<uint8_t*>(buffer), &size);
    reg::RegCloseKey(key);
    if (result == 0 && size != 0) imagoraServerPath_ = buffer;
}

void CTethrixDlg::OnCameraChosen() {
    if (previewPage_ && !previewPage_->SettleUnsavedCapture()) {
        SelectCurrentCameraInCombo();
        return;
    }
    OnSelchangeCameraCombo();
}

void CTethrixDlg::SelectCurrentCameraInCombo() {
    const int index = CameraCombo()->findText(QString::fromStdString(currentCameraName_), Qt::MatchExactly);
    if (index >= 0) CameraCombo()->setCurrentIndex(index);
}

void CTethrixDlg::OnSelchangeCameraCombo() {
    WaitCursor wait;
    previewPage_->FinishCaptureSession();
    KillTimer(kTimer);
    // Whatever happens below, polling goes on.
    struct StTimerRestart {
        CTethrixDlg& dialog;
        ~StTimerRestart() { dialog.StartTimer(); }
    } restartTimer{*this};
    if (!hasRoot_ || GetCameraCount() == 0) return;
    if (!listeningCamera_) listeningCamera_ = currentCamera_;
    const int selected = CameraCombo()->currentIndex();
    if (selected < 0) return;
    currentCamera_ = core_.GetCameraAt(selected);
    currentCameraName_ = currentCamera_->GetName();
    SetUpPagesForCamera();
    // The previous camera's session has ended with all its captures.
    busyCaptures_ = 0;
    EnableCameraCombo(true);
    capturePage_->EnableSaveImagesCombo(true);
    StartTimer();
    WarnOfFirmware();
}

void CTethrixDlg::SetUpPagesForCamera() {
    bool whole = true;
    const auto step = [&](const char* where, const std::function<void()>& run) {
        try {
            run();
        } catch (...) {
            PictavelCore::LogEndedError(where, "the other pages still take up the camera; the failure is told");
            whole = false;
        }
    };
    step("CFoldersPage::AttachCamera", [&] { foldersPage_->AttachCamera(listeningCamera_, currentCamera_); });
    listeningCamera_.Release();
    // The copy engine of the camera left tells itself when that camera would not go back to its card.
    step("CCapturePage::ReleaseCopyEngine", [&] { capturePage_->ReleaseCopyEngine(); });
    step("CCapturePreviewPage::OnCameraChanged", [&] { previewPage_->OnCameraChanged(); });
    step("CInfoPage::OnCameraChanged", [&] { infoPage_->OnCameraChanged(); });
    step("CFoldersPage::RefreshFolderTree", [&] { foldersPage_->RefreshFolderTree(); });
    step("CPropertiesPage::OnCameraChanged", [&] { propertiesPage_->OnCameraChanged(); });
    step("CCapturePage::OnCameraChanged", [&] { capturePage_->OnCameraChanged(); });
    step("CTethrixDlg::UpdatePagesForCamera", [&] { UpdatePagesForCamera(); });
    if (!whole) TellSetUpFailed(currentCameraName_);
}

void CTethrixDlg::OnDropdownCameraCombo() {
    KillTimer(kTimer);
    UpdateComboCameraList();
    StartTimer();
}

void CTethrixDlg::OnTimer(uint32_t id) {
    (void)id;
    KillTimer(kTimer);
    if (GetCameraCount() == 0) return;
    try {
        RunTick();
    } catch (...) {
        PictavelCore::LogEndedError("CTethrixDlg::OnTimer",
                                    "polling goes on; a failure of a picture was told by its capture session");
    }
    StartTimer();
}

void CTethrixDlg::RunTick() {
    OpenQueuedInImagora();
    const bool hadCaptureManager = currentCamera_ && currentCamera_->HasCaptureManager();
    core_.PollCameraList();
    if (!hadCaptureManager && saveImagesMode_ == 1) capturePage_->CopyNext();
    // A picture the camera never delivered (it failed it, or gave no word of it) holds the
    // combos no longer.
    if (busyCaptures_ > 0 && Platform::NowMs() - lastCaptureNewsMs_ >= kPictureWaitMs) OnCaptureEnded(true);
}

void CTethrixDlg::OpenQueuedInImagora() {
    const std::vector<std::string> queued = imagoraQueue_;
    for (const std::string& path : queued) {
        if (!path.empty()) OpenInImagora(path);
        const auto found = std::find(imagoraQueue_.begin(), imagoraQueue_.end(), path);
        if (found != imagoraQueue_.end()) imagoraQueue_.erase(found);
    }
}

void CTethrixDlg::OnTakePicture() {
    WaitCursor wait;
    try {
        if (currentCamera_ && currentCamera_->HasCaptureManager()) {
            previewPage_->TakePicture();
        } else if (currentCamera_) {
            currentCamera_->TakePicture();
        }
    } catch (const OrxErrp& error) {
        AfxMessageBox(TakePictureMessage(error ? error->GetCode() : 0));
    } catch (...) {
        // Anything else must not end the program through the toolkit.
        AfxMessageBox(LoadUIString(kCannotTakePicture));
    }
}

void CTethrixDlg::OnPreferences() {
    CTethrixPrefs preferences(this);
    preferences.DoModal();
}

void CTethrixDlg::OnSysCommand(uint32_t command) {
    if (command >= 16 && command <= 31) {
        CAbout about(this);
        about.DoModal();
    }
}

void CTethrixDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasAboutEntry_) return;
    QMenu menu(this);
    menu.addSeparator();
    QAction* about = menu.addAction(QString::fromStdString(LoadUIString(kAboutMenuText)));
    if (menu.exec(event->globalPos()) == about) Guarded("OnSysCommand", [&] { OnSysCommand(kAboutCommand); });
}

LRESULT CTethrixDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FOLDERS_CHANGED) return OnFoldersChanged();
    if (message == WM_CAPTURE_PATH_INVALID) return OnCapturePathInvalid();
    return CResizableDialog::OnMessage(message, wParam, lParam);
}

LRESULT CTethrixDlg::OnFoldersChanged() {
    if (foldersPage_) foldersPage_->RefreshFolderTree();
    return 0;
}

LRESULT CTethrixDlg::OnCapturePathInvalid() {
    if (capturePage_) capturePage_->OnSetUp();
    return 0;
}

void CTethrixDlg::OnCameraChanged(const std::string& camera) {
    if (camera != currentCameraName_) return;
    if (foldersPage_) foldersPage_->RefreshFolderTree();
    // The camera's own menu may have changed where it saves its pictures: the capture session
    // follows it as it does a setting applied in Properties.
    if (previewPage_) previewPage_->FollowCameraSetting();
}

void CTethrixDlg::OnCaptureStarted(const std::string& camera) {
    // Only the current camera's pictures are saved here; another camera's stay on its card
    // and would never end.
    if (camera != currentCameraName_) return;
    if (GetCameraCount() > 1 && saveImagesMode_ == kSaveModeAutomatic) {
        EnableCameraCombo(false);
        if (capturePage_) capturePage_->EnableSaveImagesCombo(false);
        ++busyCaptures_;
        lastCaptureNewsMs_ = Platform::NowMs();
    }
}

void CTethrixDlg::OnCaptureEnded(bool allCounted) {
    busyCaptures_ = allCounted ? 0 : std::max(busyCaptures_ - 1, 0);
    lastCaptureNewsMs_ = Platform::NowMs();
    if (saveImagesMode_ == kSaveModeAutomatic && busyCaptures_ > 0) return;
    // Whether a box has the dialog disabled or not: the combos come back with the dialog.
    EnableCameraCombo(true);
    if (capturePage_) capturePage_->EnableSaveImagesCombo(true);
}

void CTethrixDlg::OnCameraRemoved(const std::string& camera) {
    KillTimer(kTimer);
    const bool wasCurrent = camera == currentCameraName_;
    if (wasCurrent) currentCameraName_.clear();
    if (GetCameraCount() == 0) {
        hide();
        AppContext* app = AppContext::Current();
        if (app == nullptr || app->SearchForCameras() == 0) {
            PostClose();
            return;
        }
        Guarded("OnSelchangeCameraCombo", [&] { OnSelchangeCameraCombo(); });
        show();
    } else if (wasCurrent) {
        listeningCamera_ = currentCamera_;
        UpdateComboCameraList();
        Guarded("OnSelchangeCameraCombo", [&] { OnSelchangeCameraCombo(); });
        listeningCamera_.Release();
    }
    UpdateComboCameraList();
    // With one camera left, nothing else can be chosen while its pictures are saved.
    if (GetCameraCount() == 1 && busyCaptures_ > 0) OnCaptureEnded(true);
    StartTimer();
    if (GetCameraCount() == 0) EndDialog(kSearchAgain);
}

bool CTethrixDlg::EndCaptureSession() {
    if (!previewPage_) return true;
    if (!previewPage_->SettleUnsavedCapture()) return false;
    previewPage_->FinishCaptureSession();
    return true;
}

void CTethrixDlg::OnClose() {
    if (EndCaptureSession()) EndDialog(IDCANCEL);
}

void CTethrixDlg::OnOK() {
    if (EndCaptureSession()) EndDialog(IDOK);
}

bool CTethrixDlg::IsInFront(const CPropertyPage& page) const {
    return sheet_ && sheet_->GetPage(sheet_->GetActiveIndex()) == &page;
}

uint32_t CTethrixDlg::HelpContext() const {
    const CPropertyPage* page = sheet_ ? sheet_->GetPage(sheet_->GetActiveIndex()) : nullptr;
    return page != nullptr ? HelpContextOf(page->TemplateId()) : CResizableDialog::HelpContext();
}

void CTethrixDlg::OnDestroy() {
    KillTimer(kTimer);
    if (sheet_) ProfileItemManager().WriteInt(kCurrentPropertyPage, sheet_->GetActiveIndex());
    CWindowPlacement().Save(LoadEnglishString(kPlacementSection), *this);
    HelpViewer::Current().Quit();
    RemoveAllAnchors();
}

void CTethrixDlg::OnSize() {
    if (initialised_) LayoutSheet();
}

void CTethrixDlg::OnGetMinMaxInfo(MinMaxInfo& info) {
    // The pages, and the row of their tabs, may need more room for the texts of the language
    // in force.
    QSize sheet(0, 0);
    if (sheet_) {
        sheet = sheet_->minimumSizeHint();
        sheet.setWidth(std::max(sheet.width(), sheet_->tabBar()->sizeHint().width() + 2 * kFrameBorder));
    }
    info.minTrackSize = {std::max(kMinWidth, sheet.width() + 6 + 2 * kFrameBorder),
                         std::max(kMinHeight, sheet.height() + 53 + 2 * kFrameBorder + kCaptionHeight)};
}

void CTethrixDlg::LayoutSheet() {
    if (!sheet_) return;
    sheet_->setGeometry(3, 50, width() - 6, height() - 53);
}

void CTethrixDlg::UpdatePagesForCamera() {
    if (currentCamera_ && currentCamera_->HasCaptureManager()) {
        previewPage_->Refresh();
    } else {
        capturePage_->Refresh();
    }
}

int32_t CTethrixDlg::GetCameraCount() { return hasRoot_ && core_.HasRoot() ? core_.GetCount() : 0; }

void CTethrixDlg::SetSaveImagesMode(int32_t mode) {
    saveImagesMode_ = mode;
    ProfileItemManager().WriteInt(kSaveImagesMode, mode);
    // Only automatic save holds the combos for the pictures the shutter announced.
    if (mode != kSaveModeAutomatic && busyCaptures_ > 0) OnCaptureEnded(true);
    if (previewPage_) previewPage_->ApplySaveMode(mode);
}

void CTethrixDlg::ShowSaveImagesMode(int32_t mode) {
    if (capturePage_) {
        capturePage_->SetSaveMode(mode);
    } else {
        SetSaveImagesMode(mode);
    }
}

bool CTethrixDlg::IsListed(const OrxRef<Camera>& camera) {
    if (!camera) return false;
    try {
        const int32_t count = GetCameraCount();
        for (int32_t i = 0; i < count; ++i) {
            if (core_.GetCameraAt(i) == camera) return true;
        }
    } catch (const OrxErrp&) {
        // A list that cannot be read holds no camera to tell about.
    }
    return false;
}

void CTethrixDlg::OnSetUpDestination() {
    if (previewPage_) previewPage_->OnSetUpDestination();
}

void CTethrixDlg::OnCameraSettingsApplied() {
    if (previewPage_) previewPage_->FollowCameraSetting();
}

void CTethrixDlg::EnableCameraCombo(bool enable) { EnableDlgItem(kCameraCombo, enable); }

}  // namespace TethrixUi
