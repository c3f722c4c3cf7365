#include "camera_core/LumoCaptureManager.h"

#include <algorithm>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/LumoCapture.h"
#include "camera_core/PropertyKeys.h"
#include "foundation/EndedError.h"

namespace TethrixCore {

namespace {
constexpr char kMemoryPathPart[] = "/MEMORY/";
constexpr char kDigitalBackModel[] = "OmniBack";
constexpr char kLongExposure[] = "longExposure";

LumoDCCamera* AsPlugInCamera(const OrxRef<Camera>& camera) { return dynamic_cast<LumoDCCamera*>(camera.Get()); }

}  // namespace

LumoCaptureManager::LumoCaptureManager(const OrxRef<Camera>& camera) : CaptureManager(camera) {
    LumoDCCamera* plugInCamera = AsPlugInCamera(camera);
    if (plugInCamera == nullptr) ThrowCoreError("LumoCaptureManager", kErrNoSuchCamera);
    plugInCamera_ = plugInCamera;
    plugin_ = plugInCamera->GetPlugIn();
    cameraRef_ = plugInCamera->GetCameraRef();
    driverKind_ = plugInCamera->GetDriverKind();
}

LumoCaptureManager::~LumoCaptureManager() {
    try {
        EndSession();
    } catch (...) {
        PictavelCore::LogEndedError("LumoCaptureManager::~LumoCaptureManager",
                                    "a camera that cannot be switched back any more is left as it is");
    }
}

// ---- the session -----------------------------------------------------------------------

void LumoCaptureManager::StartSession() {
    // Listening first: a camera that refuses the setting still has its session, whose save
    // mode can be set again.
    camera_->AddCameraEventCB(this);
    listeningToCamera_ = true;
    camera_->EnableSaveToCard(saveMode_ == kSaveToCard);
}

void LumoCaptureManager::SetSaveMode(SaveMode mode) {
    if (mode == saveMode_) return;
    // The session's mode changes once the camera took the setting: a camera that refuses it
    // keeps the mode it has, which is then what the session does, and a later call tries again.
    if (mode == kSaveToCard) {
        camera_->EnableSaveToCard(true);
        CaptureManager::SetSaveMode(mode);
        GiveUpCurrentCapture();
        camera_->EnableFastPreview(false);
    } else {
        camera_->EnableSaveToCard(false);
        CaptureManager::SetSaveMode(mode);
        camera_->EnableFastPreview(true);
    }
}

bool LumoCaptureManager::EndSession() { return CaptureManager::EndSession(); }

void LumoCaptureManager::GiveUpCurrentCapture() {
    if (!currentCapture_) return;
    currentCapture_->TakeState();
    currentCapture_->DeletePreviewFile();
    currentCapture_.Release();
}

void LumoCaptureManager::TakePicture() {
    const std::string model = camera_->GetModelName();
    if (currentCapture_ && model == kDigitalBackModel) {
        // A long exposure on the back cannot wait: the picture shown is given up now.
        const OrxRef<Property> longExposure = camera_->GetProperty(kLongExposure);
        int32_t index = 0;
        if (longExposure && longExposure->GetListIndex(index) && index > 0) {
            currentCapture_->TakeState();
            currentCapture_->DeletePreviewFile();
        }
    }
    camera_->TakePicture();
}

// ---- new and removed camera files ------------------------------------------------------

void LumoCaptureManager::OnNewImage(const std::string&, const std::string& path) {
    if (saveMode_ == kSaveToCard) return;
    // Only files in the camera's memory make captures.
    if (path.find(kMemoryPathPart) == std::string::npos) return;
    if (HasSuffix(path, kRawExtension)) {
        StartRawCapture(path);
    } else if (HasSuffix(path, kRcfExtension) || HasSuffix(path, kTifExtension)) {
        StartFileCapture(path);
    } else if (HasSuffix(path, kJpgExtension)) {
        PruneForJpeg(path);
    }
}

void LumoCaptureManager::OnImageSaved(OrxRef<Capture> capture) {
    CaptureManager::OnImageSaved(capture);
    // What made earlier saves fail (a full drive, a failed read) may be gone now.
    if (saveMode_ == kSaveAutomatic) SaveAgainWhatFailed();
}

void LumoCaptureManager::StartRawCapture(const std::string& path) {
    std::string memoryType;
    try {
        memoryType = camera_->GetMemoryFileType();
    } catch (const OrxErrp& error) {
        NotifyCaptureFailed(path, error);
        return;
    }
    const bool waits = saveMode_ == kSaveAutomatic || (saveMode_ == kSaveManual && memoryType == "JPG");
    const OrxRef<LumoCapture> capture = TakeUp(path, waits, &CaptureManager::NotifyNewCapture);
    if (!capture) return;
    GiveUpCurrentCapture();
    currentCapture_ = capture;
    if (capture->RendersOnArrival()) capture->RenderPreview();
    if (memoryType == "DCR") {
        // The raw file is also the file to save.
        capture->NotifyCompanionFile();
        if (saveMode_ == kSaveAutomatic) SaveNow(capture);
    }
}

void LumoCaptureManager::StartFileCapture(const std::string& path) {
    const OrxRef<LumoCapture> capture =
        TakeUp(path, saveMode_ == kSaveAutomatic, &CaptureManager::NotifyNewFileCapture);
    if (capture && saveMode_ == kSaveAutomatic) SaveNow(capture);
}

OrxRef<LumoCapture> LumoCaptureManager::TakeUp(const std::string& path, bool waits, Announcement announce) {
    OrxRef<LumoCapture> capture;
    try {
        capture = new LumoCapture(camera_, saveMode_);
        if (waits) {
            platform::ScopedLock lock(captureLock_);
            pendingCaptures_.push_back(capture);
        }
        capture->AddCaptureEventCB(this);
        capture->Initialize(camera_, path, driverKind_, workerThread_);
        (this->*announce)(capture);
    } catch (const OrxErrp& error) {
        DropUntakenCapture(capture);
        NotifyCaptureFailed(path, error);
        return OrxRef<LumoCapture>();
    }
    return capture;
}

void LumoCaptureManager::DropUntakenCapture(const OrxRef<LumoCapture>& capture) {
    if (!capture) return;
    capture->RemoveCaptureEventCB(this);
    platform::ScopedLock lock(captureLock_);
    const auto found = std::find(pendingCaptures_.begin(), pendingCaptures_.end(), OrxRef<Capture>(capture.Get()));
    if (found != pendingCaptures_.end()) pendingCaptures_.erase(found);
}

void LumoCaptureManager::SaveNow(const OrxRef<LumoCapture>& capture) {
    try {
        capture->CopyToDestination();
    } catch (const OrxErrp&) {
        // The capture has told its listeners; it waits, its picture on the camera, for a
        // later save.
    }
}

void LumoCaptureManager::SaveAgainWhatFailed() {
    // Their own saves end here too, and are not the moment to start over.
    if (savingAgain_) return;
    savingAgain_ = true;
    struct SavedAgain {
        bool& flag;
        ~SavedAgain() { flag = false; }
    } savedAgain{savingAgain_};
    std::vector<OrxRef<Capture>> failed;
    {
        platform::ScopedLock lock(captureLock_);
        for (const OrxRef<Capture>& capture : pendingCaptures_) {
            if (capture->LastCopyFailed()) failed.push_back(capture);
        }
    }
    for (const OrxRef<Capture>& capture : failed) {
        auto* plugInCapture = dynamic_cast<LumoCapture*>(capture.Get());
        if (plugInCapture != nullptr) SaveNow(OrxRef<LumoCapture>(plugInCapture));
    }
}

void LumoCaptureManager::PruneForJpeg(const std::string& path) {
    platform::ScopedLock lock(captureLock_);
    std::vector<OrxRef<Capture>> kept;
    for (const OrxRef<Capture>& capture : pendingCaptures_) {
        const std::string imagePath = capture->GetImageCameraPath();
        if (imagePath.empty() || imagePath == path) {
            kept.push_back(capture);
        } else {
            capture->DeleteImageFile();
            // A picture whose save failed keeps its file and waits for a later save.
            if (capture->LastCopyFailed()) kept.push_back(capture);
        }
    }
    pendingCaptures_.swap(kept);
}

void LumoCaptureManager::OnCameraRemoving(const std::string&) {
    if (saveMode_ != kSaveAutomatic) return;
    std::vector<std::string> unsaved;
    {
        platform::ScopedLock lock(captureLock_);
        for (const OrxRef<Capture>& capture : pendingCaptures_) {
            if (capture->GetImageFileState() != kFileAwaitingCopy) continue;
            const std::string path = capture->GetImageCameraPath();
            unsaved.push_back(path.empty() ? capture->GetPreviewCameraPath() : path);
        }
    }
    OrxErrp gone(new OrxError("LumoCaptureManager::OnCameraRemoving", kErrCameraGone, __FILE__, __LINE__));
    for (const std::string& path : unsaved) NotifyCaptureFailed(path, gone);
}

void LumoCaptureManager::OnImageRemoved(const std::string&, const std::string& path) {
    platform::ScopedLock lock(captureLock_);
    const auto found =
        std::find_if(pendingCaptures_.begin(), pendingCaptures_.end(),
                     [&](const OrxRef<Capture>& capture) { return capture->GetImageCameraPath() == path; });
    if (found != pendingCaptures_.end()) pendingCaptures_.erase(found);
}

}  // namespace TethrixCore
