#include "camera_core/CaptureManager.h"

#include <algorithm>

#include "camera_core/Camera.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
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

void CaptureManager::SetSaveMode(SaveMode mode) { saveMode_ = mode; }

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

void CaptureManager::OnCaptureError(OrxRef<Capture> capture, OrxErrp&) { RememberTempFolder(capture); }

void CaptureManager::OnImageSaved(OrxRef<Capture> capture) {
    capture->RemoveCaptureEventCB(this);
    {
        Platform::ScopedLock lock(captureLock_);
        const auto found = std::find(pendingCaptures_.begin(), pendingCaptures_.end(), capture);
        if (found != pendingCaptures_.end()) pendingCaptures_.erase(found);
    }
    RememberTempFolder(capture);
}

}  // namespace TethrixCore
