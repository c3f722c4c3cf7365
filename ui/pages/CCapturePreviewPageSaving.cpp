// Saving on the Capture Preview page: the destination of each picture, Save and when it is
// offered, the question about a picture left unsaved, and the answer about a file that exists.
#include "ui/pages/CCapturePreviewPage.h"

#include <string>

#include "foundation/EndedError.h"
#include "ui/context/AppContext.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/PageSession.h"
#include "ui/pages/SaveImagesMode.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

bool CCapturePreviewPage::GetDestination(OrxRef<TethrixCore::Capture> capture, const std::string& fileName,
                                         PictavelCore::FilePathSpec& destination) {
    if (!CaptureManager()) return false;
    ProfileItemManager items;
    std::string folder;
    items.GetString(kCaptureCopyToPath, folder);
    // Without a destination the set-up opens first for a picture saved on request; left without
    // one, the picture is not saved. An automatic save does not stop for it: the picture waits on
    // the camera, told, until a destination is chosen.
    if (folder.empty()) {
        if (dialog_.SaveImagesMode() != kSaveModeManual) return NotSaved(capture);
        dialog_.Window().SendMessage(WM_CAPTURE_PATH_INVALID, 0, 0);
        items.GetString(kCaptureCopyToPath, folder);
        if (folder.empty()) return NotSaved(capture);
    }
    while (!PictavelCore::FilePathSpec(folder).Exists()) {
        AfxMessageBox(FormatText(LoadUIString(kPathNotValid).c_str(), folder.c_str()));
        dialog_.Window().SendMessage(WM_CAPTURE_PATH_INVALID, 0, 0);
        std::string chosen;
        items.GetString(kCaptureCopyToPath, chosen);
        // A set-up left as it was (cancelled) would ask for ever: the picture is not saved.
        if (chosen.empty() || chosen == folder) return NotSaved(capture);
        folder = chosen;
    }
    const CCapturePage* session = dialog_.CapturePage();
    const bool renaming = session != nullptr && session->RenameWhileCapturing();
    destination = PictavelCore::FilePathSpec(folder);
    if (!renaming) {
        destination.Append(fileName);
        return true;
    }
    // Another copy of the camera's pictures may have moved the number on; the name taken is
    // kept at once, whatever becomes of the picture.
    KeepRunningNumber();
    destination.Append(CaptureManager()->NextFileName(fileName));
    KeepRunningNumber();
    return true;
}

bool CCapturePreviewPage::NotSaved(const OrxRef<TethrixCore::Capture>& capture) {
    // An automatic save that had nowhere to go ends with its failure, which is told; a picture
    // of manual save stays on the camera to be saved once a destination is chosen.
    if (dialog_.SaveImagesMode() != kSaveModeManual) return false;
    dialog_.OnCaptureEnded();
    if (capture && capture == CurrentCapture()) OfferSave(true);
    return false;
}

void CCapturePreviewPage::OnImageSaved(OrxRef<TethrixCore::Capture> capture) {
    if (capture && capture == CurrentCapture()) OfferSave(false);
    dialog_.OnCaptureEnded();
    AppContext* app = AppContext::Current();
    if (app != nullptr && app->audibleNotification == 1) PlayNotificationSound(app->successSound);
    int32_t openAfterSave = 0;
    ProfileItemManager().GetInt(kOpenImagesAfterCopying, openAfterSave);
    if (openAfterSave != 0 && capture) {
        const std::string path = capture->GetImagePath().GetPath();
        if (!path.empty()) dialog_.QueueForImagora(path);
    }
    if (initialised_) SetStatusForSaveMode();
    if (app != nullptr) app->UpdateCaptureStatistics();
}

void CCapturePreviewPage::OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) {
    fileExists_.Ask(*this, destination, choice);
    // Don't Save: the picture stays on the camera and its capture ends here.
    if (choice == TethrixCore::kSkipFile) dialog_.OnCaptureEnded();
}

void CCapturePreviewPage::OnCompanionFile(OrxRef<TethrixCore::Capture>) {
    if (!initialised_ || !session_.TakeSavePending()) return;
    OfferSave(dialog_.SaveImagesMode() == kSaveModeManual);
}

LRESULT CCapturePreviewPage::OnFileExistsQuery(const std::string& fileName) {
    return fileExists_.Answer(this, fileName);
}

void CCapturePreviewPage::OnSave() {
    OfferSave(false);
    if (!CurrentCapture()) return;
    const OrxRef<TethrixCore::Capture> capture = CurrentCapture();
    try {
        capture->CopyToDestination();
    } catch (...) {
        PictavelCore::LogEndedError(
            "CCapturePreviewPage::OnSave",
            "the capture told its own failure through OnCaptureError; the picture stays to be saved");
        OfferSave(capture == CurrentCapture() && dialog_.SaveImagesMode() == kSaveModeManual);
    }
}

void CCapturePreviewPage::OfferSave(bool offer) {
    saveOffered_ = offer;
    if (!initialised_) return;
    EnableDlgItem(kSaveButton, offer);
    // In manual save the status says what becomes of the picture that waits.
    if (dialog_.SaveImagesMode() == kSaveModeManual) SetStatusForSaveMode();
}

bool CCapturePreviewPage::HasUnsavedCapture() const {
    return saveOffered_ && CaptureManager() && CurrentCapture() &&
           CurrentCapture()->GetImageFileState() != TethrixCore::kFileGone;
}

bool CCapturePreviewPage::SettleUnsavedCapture() {
    if (!HasUnsavedCapture()) return true;
    switch (AskToSaveCapture(&dialog_.Window(), CurrentCapture()->GetFileName())) {
        case CSaveDontSaveCancelMsgDlg::kSave:
            OnSave();
            // A save that failed, or found no destination, keeps the picture waiting.
            return !HasUnsavedCapture();
        case CSaveDontSaveCancelMsgDlg::kDontSave:
            OfferSave(false);
            return true;
        default:
            return false;
    }
}

}  // namespace TethrixUi
