#include "camera_core/CaptureManager.h"

#include <algorithm>

#include "camera_core/Camera.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/StFlag.h"
#include "foundation/Folder.h"

namespace TethrixCore {

using PictavelCore::FilePathSpec;

CaptureManager::CaptureManager(const OrxRef<Camera>& camera) : camera_(camera) {}

CaptureManager::~CaptureManager() = default;

void CaptureManager::OnCameraRemoved(const std::string&) {
    if (currentCapture_) {
        currentCapture_->Abort();
        currentCapture_->Cancel();
    }
    Platform::ScopedLock lock(captureLock_);
    for (const OrxRef<Capture>& capture : pendingCaptures_) {
        capture->Abort();
        capture->Cancel();
    }
    EndSession();
}

void CaptureManager::AddCaptureMgrEventCB(CaptureMgrEventCB* listener) { listeners_.Add(listener); }

void CaptureManager::RemoveCaptureMgrEventCB(CaptureMgrEventCB* listener) { listeners_.Remove(listener); }

void CaptureManager::SetFileNaming(const std::string& baseName, int32_t startNumber, int32_t digits, int32_t extra) {
    baseName_ = baseName;
    startNumber_ = startNumber;
    nextNumber_ = startNumber;
    digits_ = digits;
    namingExtra_ = extra;
}

int32_t CaptureManager::GetNextNumber() { return nextNumber_; }

void CaptureManager::TakeUpNumber(int32_t number) { nextNumber_ = std::max(nextNumber_, number); }

std::string CaptureManager::NextFileName(const std::string& extension) {
    std::string name;
    MakeNumberedFileName(extension, RunningNumber(nextNumber_, 0, "CaptureManager::NextFileName"), name, baseName_,
                         digits_);
    ++nextNumber_;
    return name;
}

void CaptureManager::SetSaveMode(SaveMode mode) {
    saveMode_ = mode;
    if (mode == kSaveAutomatic || mode == kSaveManual) computerMode_ = mode;
}

std::optional<bool> CaptureManager::ReadWhereTheCameraSaves() {
    try {
        const OrxRef<Property> save = camera_->GetProperty(kSaveEnable);
        bool saving = false;
        // Read from the camera: a value it refused is no longer what the property holds.
        if (save && save->Refresh(1) && save->GetBoolValue(saving)) return saving;
    } catch (const OrxErrp&) {
        // A camera that cannot tell leaves the session's mode as it is.
    }
    return std::nullopt;
}

void CaptureManager::FollowTheCamera() {
    const std::optional<bool> savesToCard = ReadWhereTheCameraSaves();
    if (!savesToCard.has_value()) return;
    cameraSavingKnown_ = true;
    if (TakeUpWhatTheCameraDoes(*savesToCard)) NotifySaveModeTakenUp(saveMode_);
}

bool CaptureManager::TakeUpWhatTheCameraDoes(bool savesToCard) {
    if (savesToCard) {
        if (saveMode_ == kSaveToCard) return false;
        CaptureManager::SetSaveMode(kSaveToCard);
        GiveUpCurrentCapture();
        return true;
    }
    // The pictures stay in the camera's memory, where nothing but this session would take
    // them: they are saved to the computer, in the mode the session was last set to save there.
    // A session that saves to the computer already goes on as it does.
    if (saveMode_ != kSaveToCard) return false;
    CaptureManager::SetSaveMode(computerMode_);
    return true;
}

void CaptureManager::SaveWhatWaits() {
    if (saveMode_ == kSaveAutomatic) SaveAgainWhatFailed();
}

void CaptureManager::GiveUpCurrentCapture() {
    if (!currentCapture_) return;
    const OrxRef<Capture> capture = currentCapture_;
    currentCapture_.Release();
    capture->TakeState();
    capture->DeletePreviewFile();
    LetGoUnlessHeld(capture);
}

bool CaptureManager::IsHeld(const OrxRef<Capture>& capture) {
    if (capture == currentCapture_) return true;
    Platform::ScopedLock lock(captureLock_);
    return std::find(pendingCaptures_.begin(), pendingCaptures_.end(), capture) != pendingCaptures_.end();
}

void CaptureManager::LetGoUnlessHeld(const OrxRef<Capture>& capture) {
    if (capture && !IsHeld(capture)) capture->RemoveCaptureEventCB(this);
}

void CaptureManager::SaveNow(const OrxRef<Capture>& capture) {
    try {
        capture->CopyToDestination();
    } catch (const OrxErrp&) {
        // The capture has told the listeners; it waits, its picture on the camera, for a
        // later save.
    }
}

void CaptureManager::SaveAgainWhatFailed() {
    // Their own saves end here too, and are not the moment to start over.
    if (savingAgain_) return;
    const StFlag savingAgain(savingAgain_);
    std::vector<OrxRef<Capture>> failed;
    {
        Platform::ScopedLock lock(captureLock_);
        for (const OrxRef<Capture>& capture : pendingCaptures_) {
            if (capture->LastCopyFailed() && capture->GetImageFileState() != kFileCopying) failed.push_back(capture);
        }
    }
    for (const OrxRef<Capture>& capture : failed) {
        // Listeners may have changed the save mode meanwhile.
        if (saveMode_ != kSaveAutomatic) return;
        SaveNow(capture);
    }
}

bool CaptureManager::EndSession() {
    if (listeningToCamera_) {
        camera_->RemoveCameraEventCB(this);
        listeningToCamera_ = false;
    }
    if (currentCapture_) {
        currentCapture_->TakeState();
        currentCapture_->DeletePreviewFile();
    }
    {
        Platform::ScopedLock lock(captureLock_);
        for (const OrxRef<Capture>& capture : pendingCaptures_) capture->RemoveCaptureEventCB(this);
    }
    // No worker thread to stop: the session is finished at once.
    const bool finished = true;
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(this);
    SetSaveMode(kSaveToCard);
    if (finished) {
        for (const FilePathSpec& folder : tempFolders_) {
            try {
                // Only an empty folder goes; one that still holds files stays.
                if (folder.Exists()) PictavelCore::Folder(folder).Remove();
            } catch (const OrxErrp&) {
                // The next folder is tried all the same.
            }
        }
    }
    return finished;
}

void CaptureManager::GetPendingFileNames(std::vector<std::string>& names) {
    names.clear();
    Platform::ScopedLock lock(captureLock_);
    for (const OrxRef<Capture>& capture : pendingCaptures_) names.push_back(capture->GetFileName());
}

void CaptureManager::NotifyNewCapture(const OrxRef<Capture>& capture) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnNewCapture(capture); });
}

void CaptureManager::NotifyNewFileCapture(const OrxRef<Capture>& capture) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnNewFileCapture(capture); });
}

void CaptureManager::NotifyCaptureFailed(const std::string& cameraPath, const OrxErrp& error) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnCaptureError(cameraPath, error); });
}

void CaptureManager::NotifySaveModeTakenUp(SaveMode mode) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnSaveModeTakenUp(mode); });
}

void CaptureManager::RememberTempFolder(const OrxRef<Capture>& capture) {
    const FilePathSpec folder = capture->GetTempFolderPath();
    if (std::find(tempFolders_.begin(), tempFolders_.end(), folder) == tempFolders_.end()) {
        tempFolders_.push_back(folder);
    }
}

// ---- the captures' events --------------------------------------------------------------

void CaptureManager::OnPreviewReady(OrxRef<Capture>, PictavelCore::PTRect, int32_t,
                                    PictavelCore::RenderBuffer*& target) {
    target = nullptr;
}

void CaptureManager::OnCaptureError(OrxRef<Capture> capture, OrxErrp& error) {
    RememberTempFolder(capture);
    const OrxErrp told = error;
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnCaptureFailed(capture, told); });
}

bool CaptureManager::OnProgress(OrxRef<Capture> capture, int32_t percent) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnCaptureProgress(capture, percent); });
    return true;
}

bool CaptureManager::GetDestination(OrxRef<Capture> capture, const std::string& fileName, FilePathSpec& destination) {
    return listeners_.RaiseUntil(
        [&](CaptureMgrEventCB* listener) { return listener->GetCaptureDestination(capture, fileName, destination); });
}

void CaptureManager::OnImageSaved(OrxRef<Capture> capture) {
    {
        Platform::ScopedLock lock(captureLock_);
        const auto found = std::find(pendingCaptures_.begin(), pendingCaptures_.end(), capture);
        if (found != pendingCaptures_.end()) pendingCaptures_.erase(found);
    }
    LetGoUnlessHeld(capture);
    RememberTempFolder(capture);
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnCaptureSaved(capture); });
    // What made earlier saves fail (a full drive, a failed read) may be gone now.
    if (saveMode_ == kSaveAutomatic) SaveAgainWhatFailed();
}

void CaptureManager::OnFileExists(FilePathSpec& destination, int32_t& choice) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnCaptureFileExists(destination, choice); });
}

void CaptureManager::NotifyPictureOnCard(const std::string& path) {
    listeners_.Raise([&](CaptureMgrEventCB* listener) { listener->OnPictureOnCard(path); });
}

}  // namespace TethrixCore
