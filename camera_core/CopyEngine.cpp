#include "camera_core/CopyEngine.h"

#include <utility>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "foundation/EndedError.h"

namespace TethrixCore {

namespace {
// Every copied image is deleted from the camera.
constexpr int32_t kDeleteFromCamera = 0;

}  // namespace

CopyEngine::CopyEngine(OrxRef<Camera> camera) : camera_(std::move(camera)) { AttachFolder(); }

CopyEngine::~CopyEngine() { StopWatching(); }

void CopyEngine::AttachFolder() {
    if (camera_) camera_->GetFirstFolder(folder_);
}

void CopyEngine::StopWatching() {
    if (folder_) folder_->RemoveFolderEventCB(this);
    watching_ = false;
}

void CopyEngine::OnFolderChanged(std::string path) {
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back(std::move(path));
}

void CopyEngine::OnCopyDone(const PictavelCore::FilePathSpec& destination) {
    if (running_) NotifyCopyDone(destination);
}

size_t CopyEngine::QueuedChanges() const {
    std::lock_guard<std::mutex> lock(queueLock_);
    return queue_.size();
}

bool CopyEngine::TakeOldest(std::string& path) {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (queue_.empty()) return false;
    path = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void CopyEngine::EmptyQueue() {
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.clear();
}

void CopyEngine::StartCopy(const PictavelCore::FilePathSpec& destination, std::string baseName, int32_t nextNumber,
                           int32_t digits, PictavelCore::ProgressCB* progress) {
    if (!camera_ || !folder_) return;
    camera_->EnableNewImageList(true);
    baseName_ = std::move(baseName);
    nextNumber_ = nextNumber;
    digits_ = digits;
    destination_ = destination;
    progress_ = progress;
    // Registered while running; a stop whose switch back failed has unregistered already.
    const bool registering = !watching_;
    if (registering) {
        folder_->AddFolderEventCB(this);
        watching_ = true;
    }
    try {
        camera_->EnableSaveToCard(false);
    } catch (...) {
        // An engine that did not start does not watch the folder.
        if (registering) StopWatching();
        throw;
    }
    running_ = true;
    stopRequested_ = false;
}

void CopyEngine::Stop(bool releaseCamera) {
    if (releaseCamera) {
        camera_.Release();
        busy_ = false;
    }
    if (busy_) {
        stopRequested_ = true;
        return;
    }
    Finish();
}

void CopyEngine::Finish() {
    stopRequested_ = false;
    EmptyQueue();
    StopWatching();
    standingAnswer_ = 0;
    if (camera_) camera_->EnableSaveToCard(true);
    running_ = false;
    if (camera_) camera_->EnableNewImageList(false);
    NotifyStopped();
}

void CopyEngine::CopyNext() {
    if (busy_) return;
    std::string path;
    if (!TakeOldest(path)) return;
    StBoolSetter busy(&busy_);
    try {
        CopyFolder(path);
    } catch (...) {
        // The timer's step never fails; a copy's failures were told to the listeners.
        PictavelCore::LogEndedError("CopyEngine::CopyNext", "the timer's step never fails");
    }
}

void CopyEngine::CopyFolder(const std::string&) {
    if (!running_ || !folder_) return;
    try {
        if (!baseName_.empty()) NotifyNumberChanged();
        // The folder moves the number past every name it gave, also when the copy fails.
        int32_t examined = 0;
        folder_->CopyContents(destination_, progress_, &standingAnswer_, &examined, kDeleteFromCamera, baseName_,
                              &nextNumber_, digits_, camera_.Get());
        if (stopRequested_) Finish();
        return;
    } catch (OrxErrp& error) {
        ReportFailure(error);
    }
    // A stop that came during a copy that failed still stops the engine, so that it neither
    // copies nor deletes from the camera again and saving to the card comes back on.
    if (!stopRequested_) return;
    try {
        Finish();
    } catch (OrxErrp& error) {
        ReportFailure(error);
    }
}

void CopyEngine::ReportFailure(OrxErrp& error) {
    if (progress_ != nullptr) progress_->Progress(100);
    switch (error->GetCode()) {
        case kErrDriveFull:
            NotifyDriveFull(error->GetSubject());
            break;
        case kErrDeleteFailed:
            NotifyDeleteFailed(error->GetSubject());
            break;
        default:
            NotifyCopyError(error);
            break;
    }
}

void CopyEngine::RemoveCopyEngineEventCB(CopyEngineEventCB* listener) {
    if (listener == nullptr) return;
    if (!listeners_.Remove(listener)) ThrowCoreError("CopyEngine::RemoveCopyEngineEventCB", kErrListenerNotRegistered);
}

void CopyEngine::NotifyDriveFull(const std::string& picture) {
    listeners_.Raise([&](CopyEngineEventCB* listener) { listener->OnDriveFull(picture); });
}

void CopyEngine::NotifyDeleteFailed(const std::string& picture) {
    listeners_.Raise([&](CopyEngineEventCB* listener) { listener->OnDeleteFailed(picture); });
}

void CopyEngine::NotifyCopyError(OrxErrp& error) {
    listeners_.Raise([&](CopyEngineEventCB* listener) { listener->OnCopyError(error); });
}

void CopyEngine::NotifyNumberChanged() {
    listeners_.Raise([&](CopyEngineEventCB* listener) { listener->OnNumberChanged(nextNumber_); });
}

void CopyEngine::NotifyCopyDone(const PictavelCore::FilePathSpec& destination) {
    listeners_.Raise([&](CopyEngineEventCB* listener) { listener->OnCopyDone(destination); });
}

void CopyEngine::NotifyStopped() {
    listeners_.Raise([](CopyEngineEventCB* listener) { listener->OnStopped(); });
}

}  // namespace TethrixCore
