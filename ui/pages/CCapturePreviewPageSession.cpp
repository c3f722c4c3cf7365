// The capture session of the Capture Preview page: the capture manager of the current camera, its
// naming and save mode, and what its captures report while they are taken and rendered.
#include "ui/pages/CCapturePreviewPage.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QScopedValueRollback>

#include "foundation/EndedError.h"
#include "foundation/OrxErrp.h"
#include "platform/Clock.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CameraSetting.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/pages/PageSession.h"
#include "ui/pages/PictureErrors.h"
#include "ui/pages/SaveImagesMode.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

namespace {

constexpr int kCannotPreviewToCard = 59910;
constexpr int kFinishingSaves = 59918;
constexpr uint32_t kEndSessionPollMs = 250;
constexpr uint32_t kLastPercentPauseMs = 150;

// The texts of one message, a paragraph each.
std::string JoinParagraphs(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "\n\n") + text;
    return joined;
}

}  // namespace

void CCapturePreviewPage::KeepRunningNumber() {
    if (!session_.KeepRunningNumber()) return;
    if (CCapturePage* session = dialog_.CapturePage()) session->ShowRunningNumber();
}

void CCapturePreviewPage::AttachCaptureManager() {
    if (CaptureManager()) return;
    const OrxRef<TethrixCore::Camera> camera = dialog_.CurrentCamera();
    if (!camera) return;
    OrxRef<TethrixCore::CaptureManager> manager;
    try {
        manager = camera->CreateCaptureManager();
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::AttachCaptureManager", "the camera's set-up failure is told");
        TellSetUpFailed(camera->GetName());
        return;
    }
    if (!manager) return;
    session_.AttachManager(manager);
    // The session listens from its start on, refused or not; the start's setting of the card
    // counts where the card is the mode chosen.
    const int32_t startRefused = ApplyCameraSetting("CaptureManager::StartSession", [&] { manager->StartSession(); });
    ConfigureCaptureManager();
    // The session does at once what the pages show, with the page's window or without it.
    SetCameraSaveMode(dialog_.SaveImagesMode(), startRefused, true);
}

void CCapturePreviewPage::ConfigureCaptureManager() { session_.ConfigureNaming(); }

void CCapturePreviewPage::OnSetUpDestination() {
    if (!CaptureManager()) return;
    ConfigureCaptureManager();
    // The pictures that waited on the camera for a destination go there now.
    const OrxRef<TethrixCore::CaptureManager> manager = CaptureManager();
    try {
        manager->SaveWhatWaits();
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::OnSetUpDestination",
                                    "each picture told its own failure and waits for the next save");
    }
}

void CCapturePreviewPage::FollowCameraSetting() {
    const OrxRef<TethrixCore::CaptureManager> manager = CaptureManager();
    if (!manager) return;
    try {
        // A picture waiting for Save is asked about before the session leaves it for the card.
        const std::optional<bool> toCard = manager->ReadWhereTheCameraSaves();
        if (!toCard.has_value()) return;
        if (*toCard && manager->GetSaveMode() != TethrixCore::kSaveToCard && !SettleUnsavedCapture()) return;
        manager->FollowTheCamera();
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::FollowCameraSetting",
                                    "the session goes on as it was; a picture that arrives shows what the camera does");
    }
}

void CCapturePreviewPage::TakePicture() {
    if (CaptureManager()) CaptureManager()->TakePicture();
}

void CCapturePreviewPage::FinishCaptureSession() {
    if (!CaptureManager()) return;
    const bool wasInitialised = initialised_;
    initialised_ = false;
    if (const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera()) {
        try {
            camera->Poll();
        } catch (...) {
            PictavelCore::LogEndedError("CCapturePreviewPage::FinishCaptureSession",
                                        "the session ends with what the camera reported so far");
        }
    }
    std::unique_ptr<CModelessMsgBox> wait;
    bool ended = true;
    try {
        while (!CaptureManager()->EndSession()) {
            if (!wait) {
                wait = std::make_unique<CModelessMsgBox>(kFinishingSaves);
                wait->Open(this, false);
            }
            Platform::Clock::Current().SleepMs(kEndSessionPollMs);
            wait->PumpAndCheckCancel();
        }
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::FinishCaptureSession",
                                    "a session that fails to end is given up: the manager goes with it");
        ended = false;
    }
    wait.reset();
    // The session's end sets the camera back to saving to its card: a camera still there that
    // refuses keeps its pictures in its memory from now on, which is told.
    const OrxRef<TethrixCore::Camera> camera = dialog_.CurrentCamera();
    if (!ended && camera && dialog_.IsListed(camera) &&
        ApplyCameraSetting("Camera::EnableSaveToCard", [&] { camera->EnableSaveToCard(true); }) != 0) {
        TellNotBackToCardOnce(camera);
    }
    if (wasInitialised) UpdateData(true);
    KeepRunningNumber();
    ProfileItemManager().WriteInt(kUseOriginalCameraSettings, useCameraSettings_);
    session_.ReleaseManager();
    initialised_ = wasInitialised;
}

void CCapturePreviewPage::TellNotBackToCardOnce(const OrxRef<TethrixCore::Camera>& camera) {
    // Told once for each connection of a camera: one that left and came back is a new camera.
    std::erase_if(toldNotBackToCard_, [&](const OrxRef<TethrixCore::Camera>& told) { return !dialog_.IsListed(told); });
    if (std::find(toldNotBackToCard_.begin(), toldNotBackToCard_.end(), camera) != toldNotBackToCard_.end()) return;
    toldNotBackToCard_.push_back(camera);
    TellNotBackToCard(camera->GetName());
}

void CCapturePreviewPage::SyncSaveMode() { SetCameraSaveMode(dialog_.SaveImagesMode(), 0, false); }

std::string CCapturePreviewPage::MissingDestinationText(bool folderMustExist) const {
    std::string folder;
    ProfileItemManager().GetString(kCaptureCopyToPath, folder);
    if (folder.empty()) return LoadUIString(kNoDestinationText);
    if (folderMustExist && !PictavelCore::FilePathSpec(folder).Exists()) {
        return FormatText(LoadUIString(kPathNotValid).c_str(), folder.c_str());
    }
    return std::string();
}

void CCapturePreviewPage::SetCameraSaveMode(int32_t wanted, int32_t earlierRefusal, bool folderMustExist,
                                            SaveModeCause cause) {
    const OrxRef<TethrixCore::CaptureManager> manager = CaptureManager();
    if (!manager) return;
    // Showing the mode comes back here: the camera has been set already.
    if (settingSaveMode_) {
        ShowSaveMode(wanted);
        return;
    }
    // Set while the camera is given the mode and the pages show it; the photographer is told
    // after, when a change the camera makes meanwhile may be shown and told in its turn.
    std::optional<QScopedValueRollback<bool>> setting(std::in_place, settingSaveMode_, true);
    const bool byCamera = cause == SaveModeCause::kCamera;
    const int32_t shownBefore = dialog_.SaveImagesMode();
    // A session that does the mode chosen already has nothing to tell: a camera that keeps its
    // pictures in its memory without a destination was told so when that began.
    const bool already =
        !byCamera && earlierRefusal == 0 && !folderMustExist && manager->GetSaveMode() == CaptureSaveModeFor(wanted);
    // Saving to the computer by choice needs a destination: without one the pictures stay on
    // the card. A camera that keeps them in its memory of its own is not set back to its card:
    // they wait there for a destination.
    const std::string missing =
        !byCamera && wanted != kSaveModeCard && !already ? MissingDestinationText(folderMustExist) : std::string();
    if (!missing.empty()) wanted = kSaveModeCard;
    const auto mode = TethrixCore::SaveMode(CaptureSaveModeFor(wanted));
    int32_t refused = ApplyCameraSetting("CaptureManager::SetSaveMode", [&] { manager->SetSaveMode(mode); });
    // A session that is to stay on the card was set there by its start.
    if (refused == 0 && mode == TethrixCore::kSaveToCard && manager->GetSaveMode() == mode) refused = earlierRefusal;
    const int32_t shown = SaveImagesModeFor(manager->GetSaveMode());
    std::vector<std::string> told;
    if (refused != 0 && shown != wanted) {
        // The session goes on in the mode the camera kept, and the pages show that one; what
        // the camera does is told only where it could tell.
        told.push_back(
            SaveModeRefusedText(dialog_.CurrentCameraName(), wanted, shown, manager->KnowsWhereTheCameraSaves()));
    } else if (!missing.empty()) {
        told.push_back(missing);
    } else if (byCamera && shown != shownBefore) {
        told.push_back(SaveModeTakenUpText(dialog_.CurrentCameraName(), shown));
    }
    // Pictures that stay in the camera's memory without a destination wait there: told when
    // that begins.
    const bool begins = byCamera ? shown != shownBefore : !already;
    if (begins && shown != kSaveModeCard && !MissingDestinationText(false).empty()) {
        told.push_back(LoadUIString(kNoDestinationYet));
    }
    if (shown != shownBefore) {
        dialog_.ShowSaveImagesMode(shown);
    } else {
        ShowSaveMode(shown);
    }
    setting.reset();
    if (!told.empty()) AfxMessageBox(JoinParagraphs(told));
}

void CCapturePreviewPage::OnSaveModeTakenUp(TethrixCore::SaveMode mode) {
    SetCameraSaveMode(SaveImagesModeFor(mode), 0, false, SaveModeCause::kCamera);
}

void CCapturePreviewPage::ShowSaveMode(int32_t mode) {
    if (initialised_) SetStatusForSaveMode();
    if (mode == kSaveModeManual) {
        // A picture shown whose automatic save failed can be saved on request now.
        if (CurrentCapture() && CurrentCapture()->LastCopyFailed()) OfferSave(true);
        return;
    }
    OfferSave(false);
    if (mode == kSaveModeAutomatic) return;
    ReleaseCurrentCapture();
    if (HasWindow()) SetDlgItemText(kPreviewGroup, LoadUIString(kPreviewText));
}

void CCapturePreviewPage::ApplySaveMode(int32_t mode) {
    (void)mode;  // the main dialog has stored it already
    SyncSaveMode();
}

void CCapturePreviewPage::SetStatusForSaveMode() {
    const int32_t mode = dialog_.SaveImagesMode();
    // In manual save the picture shown waits for Save until the next one replaces it.
    std::string status;
    if (mode == kSaveModeCard) status = LoadUIString(kCannotPreviewToCard);
    if (mode == kSaveModeManual && saveOffered_) status = LoadUIString(kWaitsForSave);
    SetDlgItemText(kStatusText, status);
}

void CCapturePreviewPage::OnNewCapture(const OrxRef<TethrixCore::Capture>& capture) {
    previewDrawn_ = false;
    if (!session_.TakeUpCapture(capture, useCameraSettings_ != 0)) return;
    if (const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera())
        memoryFileType_ = camera->GetMemoryFileType();
    OfferSave(false);
}

void CCapturePreviewPage::OnCaptureError(const std::string& cameraPath, OrxErrp error) {
    // The shutter started a capture that has ended here.
    dialog_.OnCaptureEnded();
    AfxMessageBox(PictureErrors::Text(error ? error->GetCode() : 0, cameraPath.substr(cameraPath.rfind('/') + 1)));
}

void CCapturePreviewPage::OnNewFileCapture(const OrxRef<TethrixCore::Capture>&) {
    // Its way to the computer reaches the page through the session; it has no preview to show.
}

void CCapturePreviewPage::OnPictureOnCard(const std::string&) { dialog_.OnCaptureEnded(); }

bool CCapturePreviewPage::GetCaptureDestination(const OrxRef<TethrixCore::Capture>& capture,
                                                const std::string& fileName, PictavelCore::FilePathSpec& destination) {
    return GetDestination(capture, fileName, destination);
}

void CCapturePreviewPage::OnCaptureFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) {
    OnFileExists(destination, choice);
}

void CCapturePreviewPage::OnCaptureProgress(const OrxRef<TethrixCore::Capture>& capture, int32_t percent) {
    OnProgress(capture, percent);
}

void CCapturePreviewPage::OnCaptureSaved(const OrxRef<TethrixCore::Capture>& capture) { OnImageSaved(capture); }

void CCapturePreviewPage::OnCaptureFailed(const OrxRef<TethrixCore::Capture>& capture, OrxErrp error) {
    OnCaptureError(capture, error);
}

void CCapturePreviewPage::ReleaseCurrentCapture() {
    pictureView_.Free();
    previewDrawn_ = false;
    session_.ReleaseCurrentCapture();
    saveOffered_ = false;
    // Without a capture nothing is left to adjust.
    if (initialised_) DisableProcessingControls();
    ClearWhitePointReadOut();
}

void CCapturePreviewPage::OnPreviewReady(OrxRef<TethrixCore::Capture> capture, PictavelCore::PTRect output,
                                         int32_t channels, PictavelCore::RenderBuffer*& target) {
    // Previews that arrive while another page is in front are rendered when it is shown.
    if (!IsActivePage() || !capture) return;
    pictureView_.SetRect(output);
    pictureView_.SetSamplesPerPixel(channels);
    session_.TakeUpPreviewParam(capture, useCameraSettings_ != 0);
    const bool prepared = pictureView_.BuildBitmapInfo();
    UpdateProcessingControls();
    if (prepared) target = &pictureView_;
}

void CCapturePreviewPage::OnCaptureError(OrxRef<TethrixCore::Capture> capture, OrxErrp& error) {
    if (!capture || capture->GetImageFileState() == TethrixCore::kFileCopyEnded) dialog_.OnCaptureEnded();
    // A copy that ended no longer shows its progress.
    if (initialised_) SetStatusForSaveMode();
    ShowCaptureError(error ? error->GetCode() : 0, capture ? capture->GetFileName() : std::string());
    // A save that failed leaves the picture on the camera: it can be saved again once the
    // cause is mended, instead of waiting for the next picture.
    if (initialised_ && capture && capture == CurrentCapture() && dialog_.SaveImagesMode() == kSaveModeManual &&
        capture->GetImageFileState() == TethrixCore::kFileCopyEnded) {
        OfferSave(true);
    }
}

void CCapturePreviewPage::OnPreviewRendered(OrxRef<TethrixCore::Capture> capture) {
    previewDrawn_ = true;
    pictureView_.MarkRendered();
    if (initialised_) {
        if (QWidget* frame = GetDlgItem(kPictureFrame)) frame->update();
        if (capture) SetDlgItemText(kPreviewGroup, capture->GetFileName());
    }
    session_.KeepCurrentParam();
}

void CCapturePreviewPage::EnableBusyCombos(bool enable) {
    dialog_.EnableCameraCombo(enable);
    if (CCapturePage* session = dialog_.CapturePage()) session->EnableSaveImagesCombo(enable);
}

bool CCapturePreviewPage::OnProgress(OrxRef<TethrixCore::Capture> capture, int32_t percent) {
    if (!initialised_ || !capture) return false;
    if (dialog_.GetCameraCount() > 1 && dialog_.SaveImagesMode() == kSaveModeManual) EnableBusyCombos(false);
    const CCapturePage* session = dialog_.CapturePage();
    const bool renaming = session != nullptr && session->RenameWhileCapturing();
    const std::string renamedTo = renaming ? capture->GetImagePath().GetName() : std::string();
    SetDlgItemText(kStatusText, CaptureProgressText(capture->GetFileName(), renamedTo, percent));
    if (percent > 99) Platform::Clock::Current().SleepMs(kLastPercentPauseMs);
    return false;
}

void CCapturePreviewPage::ShowCaptureError(int32_t code, const std::string& fileName) {
    AfxMessageBox(PictureErrors::Text(code, fileName));
}

}  // namespace TethrixUi
