#include "ui/pages/CCapturePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

#include "camera_core/CoreErrorCodes.h"
#include "foundation/EndedError.h"
#include "ui/context/AppContext.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/controls/DataText.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CameraSetting.h"
#include "ui/pages/PageSession.h"
#include "ui/pages/PictureErrors.h"
#include "ui/pages/SaveImagesMode.h"
#include "ui/profile/ProfileFileNaming.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/profile/RunningNumber.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"
#include "ui/services/OpenInImagora.h"

namespace TethrixUi {

using TethrixCore::Camera;
using TethrixCore::CopyEngine;

namespace {

constexpr int kToCameraCard = 50008;
constexpr int kAutomaticSave = 50009;
constexpr int kManualSave = 50010;
constexpr int kPreviewEnabled = 59915;
constexpr int kPreviewDisabled = 59916;
constexpr int kNoCommunication = 60021;

void ShowMessage(int id) { AfxMessageBox(LoadUIString(id)); }

bool FolderExists(const std::string& path) {
    const PictavelCore::FilePathSpec folder(path);
    return folder.Exists();
}

}  // namespace

bool CCopyEngineProgress::Progress(int percent) {
    (void)percent;
    // Only a page with a window has events to run; nothing is ever taken off the queue and
    // thrown away.
    if (owner_.HasWindow()) QCoreApplication::processEvents();
    return true;
}

CCapturePage::CCapturePage(PageSession& dialog) : CPropertyPage(kTemplate, kTitle), dialog_(dialog), progress_(*this) {}

CCapturePage::~CCapturePage() {
    if (HasWindow()) ProfileItemManager().WriteInt(kRenameEnabled, renameWhileCapturing_);
    try {
        ReleaseCopyEngine();
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePage::~CCapturePage",
                                    "the engine goes with the page whatever its camera says");
    }
    copyEngine_.Release();
}

void CCapturePage::BuildControls() {
    auto* hidden = new QComboBox(this);
    hidden->hide();
    RegisterItem(kHiddenCombo, hidden);

    auto* saveLabel = new QLabel("Save Images:", this);
    saveLabel->setGeometry(DluX(10), DluY(12), DluX(60), DluY(10));
    auto* saveImages = new CDisabledItemComboBox(this);
    saveImages->setGeometry(DluX(74), DluY(10), DluX(150), DluY(14));
    connect(saveImages, &QComboBox::activated, this,
            [this](int) { Guarded("OnSelchangeSaveImages", [&] { OnSelchangeSaveImages(); }); });
    RegisterItem(kSaveImagesCombo, saveImages);
    auto* preview = new QLabel(this);
    preview->setGeometry(DluX(232), DluY(12), DluX(180), DluY(10));
    RegisterItem(kPreviewText, preview);

    auto* destinationLabel = new QLabel("Destination:", this);
    destinationLabel->setGeometry(DluX(10), DluY(36), DluX(60), DluY(10));
    auto* destination = MakeDataText(this);
    destination->setGeometry(DluX(74), DluY(36), DluX(280), DluY(10));
    RegisterItem(kDestination, destination);
    auto* setUp = new QPushButton("Set Up...", this);
    setUp->setGeometry(DluX(360), DluY(32), DluX(54), DluY(14));
    connect(setUp, &QPushButton::clicked, this, [this] { Guarded("OnSetUp", [&] { OnSetUp(); }); });
    RegisterItem(kSetUp, setUp);

    auto* rename = new QCheckBox("Rename While Capturing", this);
    rename->setGeometry(DluX(10), DluY(56), DluX(160), DluY(12));
    connect(rename, &QCheckBox::clicked, this,
            [this] { Guarded("OnRenameWhileCapturing", [&] { OnRenameWhileCapturing(); }); });
    RegisterItem(kRename, rename);
    struct Field {
        const char* label;
        int id;
        int top;
    };
    for (const Field& field : {Field{"Base Name:", kNameTemplate, 72}, Field{"Number of Digits:", kDigitsText, 86},
                               Field{"Start From:", kStartText, 100}}) {
        auto* label = new QLabel(field.label, this);
        label->setGeometry(DluX(22), DluY(field.top), DluX(70), DluY(10));
        auto* value = MakeDataText(this);
        value->setGeometry(DluX(96), DluY(field.top), DluX(200), DluY(10));
        RegisterItem(field.id, value);
    }

    auto* openAfterSave = new QCheckBox("Open Images After Save To Computer", this);
    openAfterSave->setGeometry(DluX(10), DluY(124), DluX(200), DluY(12));
    connect(openAfterSave, &QCheckBox::clicked, this,
            [this] { Guarded("OnOpenImagesAfterSave", [&] { OnOpenImagesAfterSave(); }); });
    RegisterItem(kOpenAfterSave, openAfterSave);
    auto* contactSheet = new QPushButton("Open Contact Sheet", this);
    contactSheet->setGeometry(DluX(10), DluY(144), DluX(100), DluY(14));
    connect(contactSheet, &QPushButton::clicked, this,
            [this] { Guarded("OnOpenContactSheet", [&] { OnOpenContactSheet(); }); });
    RegisterItem(kOpenContactSheet, contactSheet);
}

void CCapturePage::resizeEvent(QResizeEvent* event) {
    CPropertyPage::resizeEvent(event);
    if (HasWindow()) resizer_.Resize(this);
}

void CCapturePage::DoDataExchange(CDataExchange& dx) {
    DdxText(dx, kNameTemplate, nameTemplateText_);
    DdxText(dx, kDestination, destinationText_);
    DdxText(dx, kDigitsText, digitsText_);
    DdxText(dx, kStartText, startText_);
    DdxCheck(dx, kRename, renameWhileCapturing_);
    DdxCheck(dx, kOpenAfterSave, openAfterSave_);
    DdxText(dx, kPreviewText, previewText_);
}

void CCapturePage::LoadSettings() {
    ProfileItemManager items;
    const ProfileFileNaming naming = ProfileFileNaming::Read();
    nameTemplateText_ = naming.baseName;
    digitsText_ = std::to_string(naming.digits);
    startText_ = std::to_string(naming.start);
    items.GetString(kCaptureCopyToPath, destinationText_);
    items.GetInt(kOpenImagesAfterCopying, openAfterSave_);
    items.GetInt(kRenameEnabled, renameWhileCapturing_);
    const OrxRef<Camera>& camera = dialog_.CurrentCamera();
    cameraHasCaptureManager_ = camera && camera->HasCaptureManager();
    if (HasWindow()) UpdateData(false);
    settingsLoaded_ = true;
}

bool CCapturePage::OnInitDialog() {
    TranslateWindowTexts(this);
    if (!settingsLoaded_) LoadSettings();
    EnableRenameFields(renameWhileCapturing_ != 0);
    EnableDestination();
    imageBrowserPath_ = dialog_.ImagoraServerPath();
    EnableDlgItem(kOpenContactSheet, !imageBrowserPath_.empty());
    resizer_.Add(GetDlgItem(kDestination), kResizeLeft | kResizeTop);

    auto* combo = Item<CDisabledItemComboBox>(kSaveImagesCombo);
    if (auto* hidden = Item<QComboBox>(kHiddenCombo)) combo->setMinimumHeight(hidden->sizeHint().height());
    combo->clear();
    for (int text : {kToCameraCard, kAutomaticSave, kManualSave})
        combo->addItem(QString::fromStdString(LoadUIString(text)));
    combo->SetItemData(0, 1);
    combo->SetItemData(1, 1);
    combo->SetItemData(2, cameraHasCaptureManager_ ? 1 : 0);
    combo->setCurrentIndex(dialog_.SaveImagesMode());
    windowReady_ = true;
    ApplySaveMode();
    UpdatePreviewText();
    UpdateData(false);
    return true;
}

bool CCapturePage::OnSetActive() {
    ShowFileNaming();
    // A copy elsewhere may have moved the number on; the engine takes that up, never a number
    // behind its own.
    int32_t number = ProfileRunningNumber();
    if (HasEngineForThisCamera() && copyEngine_->IsRunning()) {
        number = std::max(number, copyEngine_->GetNextNumber());
        copyEngine_->SetNextNumber(number);
    }
    KeepRunningNumber(number);
    return CPropertyPage::OnSetActive();
}

void CCapturePage::ShowFileNaming() {
    // Copy... of a card folder sets the naming up too: what the page shows is what names the
    // next picture, the engine's included.
    const ProfileFileNaming naming = ProfileFileNaming::Read();
    nameTemplateText_ = naming.baseName;
    digitsText_ = std::to_string(naming.digits);
    if (HasWindow()) {
        SetDlgItemText(kNameTemplate, nameTemplateText_);
        SetDlgItemText(kDigitsText, digitsText_);
    }
    if (renameWhileCapturing_ != 0 && HasEngineForThisCamera() && copyEngine_->IsRunning()) {
        copyEngine_->SetBaseName(nameTemplateText_);
        copyEngine_->SetDigits(naming.digits);
    }
}

void CCapturePage::ShowRunningNumber() {
    startText_ = std::to_string(ProfileRunningNumber());
    if (HasWindow()) SetDlgItemText(kStartText, startText_);
}

void CCapturePage::KeepRunningNumber(int32_t number) {
    startText_ = std::to_string(RaiseProfileRunningNumber(number));
    if (HasWindow()) SetDlgItemText(kStartText, startText_);
}

void CCapturePage::UpdatePreviewText() {
    if (!cameraHasCaptureManager_) {
        previewText_.clear();
        return;
    }
    previewText_ = LoadUIString(dialog_.SaveImagesMode() != kSaveModeCard ? kPreviewEnabled : kPreviewDisabled);
}

void CCapturePage::EnableRenameFields(bool enable) {
    for (int id : {kNameTemplate, kStartText, kDigitsText}) EnableDlgItem(id, enable);
}

void CCapturePage::EnableDestination() { EnableDlgItem(kDestination, dialog_.SaveImagesMode() != kSaveModeCard); }

void CCapturePage::OnCameraChanged() {
    const OrxRef<Camera>& camera = dialog_.CurrentCamera();
    cameraHasCaptureManager_ = camera && camera->HasCaptureManager();
    if (!HasWindow()) return;
    auto* combo = Item<CDisabledItemComboBox>(kSaveImagesCombo);
    combo->SetItemData(0, 1);
    combo->SetItemData(1, 1);
    combo->SetItemData(2, cameraHasCaptureManager_ ? 1 : 0);
    if (!cameraHasCaptureManager_ && combo->currentIndex() == kSaveModeManual) SetSaveMode(kSaveModeAutomatic);
    combo->setCurrentIndex(dialog_.SaveImagesMode());
    UpdatePreviewText();
    UpdateData(false);
}

void CCapturePage::Refresh() {
    if (!windowReady_ || cameraHasCaptureManager_) return;
    ApplySaveMode();
}

void CCapturePage::OnSelchangeSaveImages() {
    UpdateData(true);
    auto* combo = Item<QComboBox>(kSaveImagesCombo);
    const int32_t mode = combo->currentIndex();
    // Pictures stop waiting for Save: the one that waits is asked about first.
    CCapturePreviewPage* preview = dialog_.PreviewPage();
    if (mode != kSaveModeManual && dialog_.SaveImagesMode() == kSaveModeManual && preview != nullptr &&
        !preview->SettleUnsavedCapture()) {
        combo->setCurrentIndex(kSaveModeManual);
        return;
    }
    // Saving to the computer needs a destination: the set-up opens first, before the camera is
    // set to anything.
    if (mode != kSaveModeCard && destinationText_.empty()) OnSetUp();
    if (mode != kSaveModeCard && destinationText_.empty()) {
        SetSaveMode(kSaveModeCard);
        ShowMessage(kNoDestinationText);
    } else {
        dialog_.SetSaveImagesMode(mode);
        try {
            ApplySaveMode();
        } catch (const OrxErrp&) {
            ShowMessage(kNoCommunication);
        }
    }
    UpdatePreviewText();
    UpdateData(false);
}

void CCapturePage::SetSaveMode(int32_t mode) {
    dialog_.SetSaveImagesMode(mode);
    if (!HasWindow()) return;
    if (auto* combo = Item<QComboBox>(kSaveImagesCombo)) combo->setCurrentIndex(mode);
    EnableDestination();
    UpdatePreviewText();
    SetDlgItemText(kPreviewText, previewText_);
}

void CCapturePage::ApplySaveMode() {
    if (HasWindow()) EnableDestination();
    try {
        if (dialog_.SaveImagesMode() != kSaveModeAutomatic) {
            StopCopyEngine();
            return;
        }
        if (destinationText_.empty()) return;
        if (!FolderExists(destinationText_)) {
            SetSaveMode(kSaveModeCard);
            AfxMessageBox(FormatText(LoadUIString(kPathNotValid).c_str(), destinationText_.c_str()));
            return;
        }
        if (!cameraHasCaptureManager_ && !copyEngine_ && !CreateCopyEngine()) return;
        if (HasEngineForThisCamera()) StartCopyEngine();
    } catch (const OrxErrp&) {
        ShowMessage(kNoCommunication);
    }
}

void CCapturePage::StartCopyEngine() {
    int32_t digits = 0;
    const bool rename = renameWhileCapturing_ != 0;
    if (rename) ReadLeadingInt(digitsText_, digits);
    // The number goes on from where the last picture of any camera left it: an engine that
    // runs already keeps its own, a new one takes the profile's.
    const OrxRef<CopyEngine> engine = copyEngine_;
    int32_t start = ProfileRunningNumber();
    if (engine->IsRunning()) start = std::max(start, engine->GetNextNumber());
    const PictavelCore::FilePathSpec destination(destinationText_);
    const std::string baseName = rename ? nameTemplateText_ : std::string();
    if (ApplyCameraSetting("CopyEngine::StartCopy",
                           [&] { engine->StartCopy(destination, baseName, start, digits, &progress_); }) == 0) {
        return;
    }
    // The camera keeps saving to its card: that is the mode shown.
    SetSaveMode(kSaveModeCard);
    TellSaveModeRefused(engineCameraName_, kSaveModeAutomatic, kSaveModeCard);
}

void CCapturePage::StopCopyEngine() {
    if (!HasEngineForThisCamera() || !copyEngine_->IsRunning()) return;
    const OrxRef<CopyEngine> engine = copyEngine_;
    const int32_t wanted = dialog_.SaveImagesMode();
    if (ApplyCameraSetting("CopyEngine::Stop", [&] { engine->Stop(false); }) == 0) return;
    // The camera keeps its pictures in its memory for the computer: the copy goes on.
    TellSaveModeRefused(engineCameraName_, wanted, kSaveModeAutomatic);
    SetSaveMode(kSaveModeAutomatic);
    StartCopyEngine();
}

bool CCapturePage::CreateCopyEngine() {
    if (cameraHasCaptureManager_ || copyEngine_) return bool(copyEngine_);
    const OrxRef<Camera>& camera = dialog_.CurrentCamera();
    if (!camera) return false;
    try {
        OrxRef<CopyEngine> engine(new CopyEngine(camera));
        engine->AddCopyEngineEventCB(this);
        if (const OrxRef<TethrixCore::AbstractFolder> folder = engine->GetFolder()) folder->AddFolderEventCB(this);
        engine->SetProgressListener(&progress_);
        copyEngine_ = engine;
        engineCamera_ = camera;
        engineCameraName_ = camera->GetName();
        return true;
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePage::CreateCopyEngine", "the camera has no copy engine");
        return false;
    }
}

void CCapturePage::ReleaseCopyEngine() {
    if (cameraHasCaptureManager_ || !copyEngine_) return;
    // The page's own hold may be the last: the engine lives until this handling is over.
    const OrxRef<CopyEngine> engine = std::move(copyEngine_);
    // A stopped engine's number was kept at its last step; a Set Up since may have chosen
    // another, which stands.
    if (engine->IsRunning()) KeepRunningNumber(engine->GetNextNumber());
    try {
        engine->RemoveCopyEngineEventCB(this);
    } catch (const OrxErrp&) {
        // Not registered any more.
    }
    if (const OrxRef<TethrixCore::AbstractFolder> folder = engine->GetFolder()) folder->RemoveFolderEventCB(this);
    const OrxRef<Camera> camera = std::move(engineCamera_);
    if (dialog_.SaveImagesMode() != kSaveModeAutomatic || !engine->IsRunning()) return;
    // The camera left goes back to saving to its card; one that went cannot, and loses nothing.
    if (ApplyCameraSetting("CopyEngine::Stop", [&] { engine->Stop(false); }) != 0 && dialog_.IsListed(camera)) {
        TellNotBackToCard(engineCameraName_);
    }
}

void CCapturePage::CopyNext() {
    if (!HasEngineForThisCamera()) return;
    const OrxRef<CopyEngine> engine = copyEngine_;
    engine->CopyNext();
    // Kept at once, so that neither a camera switch nor a restart goes back behind a picture
    // saved now.
    KeepRunningNumber(engine->GetNextNumber());
}

void CCapturePage::OnSetUp() {
    try {
        UpdateData(true);
        if (!cameraHasCaptureManager_ && !copyEngine_ && !CreateCopyEngine()) return;
        FileSaveSettings& settings = CFileSaveDialog::Shared();
        std::string initialFolder;
        ProfileItemManager items;
        items.GetString(kCaptureCopyToPath, initialFolder);
        {
            CFileSaveDialog destination(&dialog_.Window(), LoadUIString(kCopyFilter), initialFolder);
            settings.title = LoadUIString(kCopyTo);
            settings.rename = renameWhileCapturing_ != 0;
            destination.DoModal();
        }
        if (settings.chosen) {
            destinationText_ = settings.chosenFolder;
            EnableDestination();
            renameWhileCapturing_ = settings.rename ? 1 : 0;
            startText_ = std::to_string(settings.start);
            digitsText_ = std::to_string(settings.digits);
            nameTemplateText_ = settings.baseName;
            EnableRenameFields(settings.rename);
            items.WriteString(kCaptureCopyToPath, settings.chosenFolder);
        }
        // A set-up left as it was changes nothing: the pictures that wait were told so already.
        if (settings.chosen && cameraHasCaptureManager_) dialog_.OnSetUpDestination();
        if (dialog_.SaveImagesMode() == kSaveModeAutomatic && HasEngineForThisCamera()) {
            const bool rename = renameWhileCapturing_ != 0;
            copyEngine_->SetBaseName(rename ? nameTemplateText_ : std::string());
            if (rename) {
                copyEngine_->SetNextNumber(settings.start);
                copyEngine_->SetDigits(settings.digits);
            }
            copyEngine_->SetDestination(PictavelCore::FilePathSpec(destinationText_));
        }
        UpdateData(false);
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePage::OnSetUp", "the destination stays as it was");
    }
}

void CCapturePage::OnRenameWhileCapturing() {
    UpdateData(true);
    if (dialog_.SaveImagesMode() == kSaveModeAutomatic && !destinationText_.empty() && HasEngineForThisCamera()) {
        if (renameWhileCapturing_ != 0) {
            // The engine goes on with its own number.
            copyEngine_->SetBaseName(nameTemplateText_);
            int32_t number = 0;
            if (ReadLeadingInt(digitsText_, number)) copyEngine_->SetDigits(number);
        } else {
            copyEngine_->SetBaseName(std::string());
        }
    }
    EnableRenameFields(renameWhileCapturing_ != 0);
}

void CCapturePage::OnOpenContactSheet() {
    const std::string folder = GetDlgItemText(kDestination);
    if (!imageBrowserPath_.empty() && !folder.empty()) OpenInImagora(folder);
}

void CCapturePage::OnOpenImagesAfterSave() {
    UpdateData(true);
    ProfileItemManager().WriteInt(kOpenImagesAfterCopying, openAfterSave_);
}

void CCapturePage::OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) {
    fileExists_.Ask(*this, destination, choice);
    // A picture left on the camera ends its capture here; a stop ends the whole copy.
    if (choice == TethrixCore::kSkipFile) dialog_.OnCaptureEnded();
    if (choice == TethrixCore::kStopCopy) dialog_.OnCaptureEnded(true);
}

LRESULT CCapturePage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (fileExists_.Handle(this, message, wParam, result)) return result;
    return CPropertyPage::OnMessage(message, wParam, lParam);
}

LRESULT CCapturePage::OnFileExistsQuery(const std::string& fileName) { return fileExists_.Answer(this, fileName); }

// A copy that fails gives up its pass: what it did not copy waits on the camera for the next.
void CCapturePage::OnDriveFull(const std::string& picture) {
    dialog_.OnCaptureEnded(true);
    AfxMessageBox(PictureErrors::Text(TethrixCore::kErrDriveFull, picture));
}

void CCapturePage::OnDeleteFailed(const std::string& picture) {
    dialog_.OnCaptureEnded(true);
    AfxMessageBox(PictureErrors::Text(TethrixCore::kErrDeleteFailed, picture));
}

void CCapturePage::PlayErrorSound() {
    AppContext* app = AppContext::Current();
    if (app != nullptr && app->audibleNotification == 1) PlayNotificationSound(app->errorSound);
}

void CCapturePage::OnCopyError(OrxErrp& error) {
    dialog_.OnCaptureEnded(true);
    PlayErrorSound();
    AfxMessageBox(PictureErrors::Text(error ? error->GetCode() : 0, error ? error->GetSubject() : std::string()));
}

void CCapturePage::OnNumberChanged(int32_t& startNumber) {
    (void)startNumber;
    if (cameraHasCaptureManager_ || !copyEngine_) return;
    KeepRunningNumber(copyEngine_->GetNextNumber());
}

void CCapturePage::OnEngineCopyDone(const PictavelCore::FilePathSpec& destination) {
    dialog_.OnCaptureEnded();
    AppContext* app = AppContext::Current();
    if (app != nullptr && app->audibleNotification == 1) PlayNotificationSound(app->successSound);
    if (openAfterSave_ != 0) {
        const std::string path = destination.GetPath();
        if (!path.empty()) OpenInImagora(path);
    }
    if (app != nullptr) app->UpdateCaptureStatistics();
}

void CCapturePage::OnStopped() { ReleaseCopyEngine(); }

}  // namespace TethrixUi
