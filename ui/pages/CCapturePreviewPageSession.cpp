// The capture session of the Capture Preview page: the capture manager of the current camera, its
// naming and save mode, and what its captures report while they are taken and rendered.
#include "ui/pages/CCapturePreviewPage.h"

#include <memory>
#include <string>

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
    // A refusal leaves the session listening in its first mode, to the card; the mode chosen is
    // set below, and a camera that cannot go back to its card is told of.
    if (ApplyCameraSetting("CaptureManager::StartSession", [&] { manager->StartSession(); }) != 0 &&
        dialog_.SaveImagesMode() == kSaveModeCard) {
        TellNotBackToCardOnce(camera->GetName());
    }
    if (dialog_.SaveImagesMode() != kSaveModeCard) {
        std::string folder;
        ProfileItemManager().GetString(kCaptureCopyToPath, folder);
        if (folder.empty() || !PictavelCore::FilePathSpec(folder).Exists()) {
            dialog_.ShowSaveImagesMode(kSaveModeCard);
            AfxMessageBox(folder.empty() ? LoadUIString(kNoDestinationText)
                                         : FormatText(LoadUIString(kPathNotValid).c_str(), folder.c_str()));
            return;
        }
    }
    ConfigureCaptureManager();
    // The session does at once what the pages show, with the page's window or without it.
    SyncSaveMode();
}

void CCapturePreviewPage::ConfigureCaptureManager() { session_.ConfigureNaming(); }

void CCapturePreviewPage::OnSetUpDestination() {
    if (CaptureManager()) ConfigureCaptureManager();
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
        TellNotBackToCardOnce(camera->GetName());
    }
    if (wasInitialised) UpdateData(true);
    KeepRunningNumber();
    ProfileItemManager().WriteInt(kUseOriginalCameraSettings, useCameraSettings_);
    session_.ReleaseManager();
    initialised_ = wasInitialised;
}

void CCapturePreviewPage::TellNotBackToCardOnce(const std::string& camera) {
    if (toldNotBackToCard_.insert(camera).second) TellNotBackToCard(camera);
}

void CCapturePreviewPage::SyncSaveMode() {
    if (!CaptureManager()) return;
    const int32_t mode = dialog_.SaveImagesMode();
    const OrxRef<TethrixCore::CaptureManager> manager = CaptureManager();
    const auto wanted = TethrixCore::SaveMode(CaptureSaveModeFor(mode));
    if (ApplyCameraSetting("CaptureManager::SetSaveMode", [&] { manager->SetSaveMode(wanted); }) != 0) {
        // The session goes on in the mode the camera kept, and the pages show that one.
        const int32_t kept = SaveImagesModeFor(manager->GetSaveMode());
        if (kept != mode) {
            TellSaveModeRefused(dialog_.CurrentCameraName(), mode, kept);
            dialog_.ShowSaveImagesMode(kept);
            return;
        }
    }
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
    SetDlgItemText(kStatusText,
                   dialog_.SaveImagesMode() != kSaveModeCard ? std::string() : LoadUIString(kCannotPreviewToCard));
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

void CCapturePreviewPage::OnNewFileCapture(const OrxRef<TethrixCore::Capture>& capture) {
    session_.TakeUpFileCapture(capture);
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
