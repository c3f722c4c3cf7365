#include "camera_core/LumoCaptureManager.h"

#include <algorithm>
#include <optional>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/LumoCapture.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/StFlag.h"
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
    SetCameraFor(saveMode_);
}

void LumoCaptureManager::SetSaveMode(SaveMode mode) {
    if (mode == saveMode_) return;
    // The session's mode changes once the camera does what the mode needs: a camera that
    // refuses goes on as it does, the session with it, and a later call tries again.
    SetCameraFor(mode);
    CaptureManager::SetSaveMode(mode);
    if (mode == kSaveToCard) {
        GiveUpCurrentCapture();
        camera_->EnableFastPreview(false);
    } else {
        camera_->EnableFastPreview(true);
    }
}

void LumoCaptureManager::SetCameraFor(SaveMode mode) {
    const bool toCard = mode == kSaveToCard;
    try {
        camera_->EnableSaveToCard(toCard);
        cameraSavingKnown_ = true;
    } catch (const OrxErrp&) {
        // What the camera does is read back: one that does what the mode needs already (a
        // refused memory size of a camera that keeps its pictures in memory) serves it all
        // the same; otherwise the session takes up what the camera does, and the refusal goes
        // to the caller.
        const std::optional<bool> savesToCard = ReadWhereTheCameraSaves();
        cameraSavingKnown_ = savesToCard.has_value();
        if (savesToCard == toCard) return;
        if (savesToCard.has_value()) TakeUpWhatTheCameraDoes(*savesToCard);
        throw;
    }
}

void LumoCaptureManager::SaveWhatWaits() {
    if (saveMode_ != kSaveAutomatic) return;
    TakeUpWaitingPictures();
    CaptureManager::SaveWhatWaits();
}

bool LumoCaptureManager::EndSession() { return CaptureManager::EndSession(); }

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
    const bool picture =
        HasSuffix(path, kRawExtension) || HasSuffix(path, kRcfExtension) || HasSuffix(path, kTifExtension);
    // Only files in the camera's memory make captures; a picture on its card is told, since
    // nothing else tells that the shutter's picture went there.
    if (path.find(kMemoryPathPart) == std::string::npos) {
        if (picture) NotifyPictureOnCard(path);
        return;
    }
    if (!picture && !HasSuffix(path, kJpgExtension)) return;
    // The camera keeps its pictures in its memory, whatever the session took it to do: nothing
    // but this session would ever take them from there.
    cameraSavingKnown_ = true;
    if (TakeUpWhatTheCameraDoes(false)) NotifySaveModeTakenUp(saveMode_);
    if (picture) {
        // The pictures that wait were taken first: they are taken up first, and get their
        // numbers first. A file told of again is taken up once.
        const bool waiting = IsWaiting(path);
        TakeUpWaitingPictures();
        if (!waiting) StartCapture(path);
    } else {
        PruneForJpeg(path);
        NoteJpegOfWaitingPicture(path);
    }
}

OrxRef<LumoCapture> LumoCaptureManager::StartCapture(const std::string& path) {
    return HasSuffix(path, kRawExtension) ? StartRawCapture(path) : StartFileCapture(path);
}

OrxRef<LumoCapture> LumoCaptureManager::StartRawCapture(const std::string& path) {
    std::string memoryType;
    try {
        memoryType = camera_->GetMemoryFileType();
    } catch (const OrxErrp& error) {
        SetUpFailed(path, error);
        return OrxRef<LumoCapture>();
    }
    const bool waits = saveMode_ == kSaveAutomatic || (saveMode_ == kSaveManual && memoryType == "JPG");
    const OrxRef<LumoCapture> capture = TakeUp(path, waits, &CaptureManager::NotifyNewCapture);
    if (!capture) return capture;
    GiveUpCurrentCapture();
    currentCapture_ = capture;
    if (capture->RendersOnArrival()) capture->RenderPreview();
    if (memoryType == "DCR") {
        // The raw file is also the file to save.
        capture->NotifyCompanionFile();
        if (saveMode_ == kSaveAutomatic) SaveNow(capture);
    }
    return capture;
}

OrxRef<LumoCapture> LumoCaptureManager::StartFileCapture(const std::string& path) {
    const OrxRef<LumoCapture> capture =
        TakeUp(path, saveMode_ == kSaveAutomatic, &CaptureManager::NotifyNewFileCapture);
    if (capture && saveMode_ == kSaveAutomatic) SaveNow(capture);
    return capture;
}

OrxRef<LumoCapture> LumoCaptureManager::TakeUp(const std::string& path, bool waits, Announcement announce) {
    OrxRef<LumoCapture> capture;
    try {
        capture = new LumoCapture(camera_, saveMode_);
        if (waits) {
            Platform::ScopedLock lock(captureLock_);
            pendingCaptures_.push_back(capture);
        }
        capture->AddCaptureEventCB(this);
        capture->Initialize(camera_, path, driverKind_, workerThread_);
        (this->*announce)(capture);
    } catch (const OrxErrp& error) {
        DropUntakenCapture(capture);
        SetUpFailed(path, error);
        return OrxRef<LumoCapture>();
    }
    return capture;
}

// ---- camera files no capture could take up ---------------------------------------------

void LumoCaptureManager::SetUpFailed(const std::string& path, const OrxErrp& error) {
    // A waiting picture was told of when it first failed.
    if (IsWaiting(path)) return;
    if (saveMode_ == kSaveAutomatic) waiting_.push_back({path, std::string()});
    NotifyCaptureFailed(path, LumoCapture::TheCauseOf(error, plugin_.Get(), cameraRef_));
}

void LumoCaptureManager::TakeUpWaitingPictures() {
    // A listener that lets the camera be polled meanwhile leaves the waiting ones to this call.
    if (saveMode_ != kSaveAutomatic || takingUpAgain_ || waiting_.empty()) return;
    const StFlag takingUp(takingUpAgain_);
    const std::vector<WaitingPicture> waiting = waiting_;
    for (const WaitingPicture& picture : waiting) {
        // Listeners may have changed the save mode, or the camera removed the file.
        if (saveMode_ != kSaveAutomatic) return;
        if (!IsWaiting(picture.path)) continue;
        const OrxRef<LumoCapture> capture = StartCapture(picture.path);
        if (!capture) continue;
        StopWaiting(picture.path);
        // Its JPEG came while nothing could take it.
        if (!picture.jpegPath.empty()) capture->OnNewImage(camera_->GetName(), picture.jpegPath);
    }
}

bool LumoCaptureManager::IsWaiting(const std::string& path) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const WaitingPicture& picture) { return picture.path == path; });
}

void LumoCaptureManager::StopWaiting(const std::string& path) {
    std::erase_if(waiting_, [&](const WaitingPicture& picture) { return picture.path == path; });
}

void LumoCaptureManager::NoteJpegOfWaitingPicture(const std::string& path) {
    for (WaitingPicture& picture : waiting_) {
        if (HasSuffix(picture.path, kRawExtension) && LumoCapture::OfOnePicture(picture.path, path)) {
            picture.jpegPath = path;
        }
    }
}

std::vector<std::string> LumoCaptureManager::GetWaitingCameraPaths() const {
    std::vector<std::string> paths;
    for (const WaitingPicture& picture : waiting_) paths.push_back(picture.path);
    return paths;
}

void LumoCaptureManager::DropUntakenCapture(const OrxRef<LumoCapture>& capture) {
    if (!capture) return;
    // The picture waits on the camera, its raw file for the preview of a later set-up too.
    capture->KeepCameraFiles();
    capture->RemoveCaptureEventCB(this);
    Platform::ScopedLock lock(captureLock_);
    const auto found = std::find(pendingCaptures_.begin(), pendingCaptures_.end(), OrxRef<Capture>(capture.Get()));
    if (found != pendingCaptures_.end()) pendingCaptures_.erase(found);
}

void LumoCaptureManager::PruneForJpeg(const std::string& path) {
    Platform::ScopedLock lock(captureLock_);
    std::vector<OrxRef<Capture>> kept;
    std::vector<OrxRef<Capture>> dropped;
    for (const OrxRef<Capture>& capture : pendingCaptures_) {
        const std::string imagePath = capture->GetImageCameraPath();
        if (imagePath.empty() || imagePath == path) {
            kept.push_back(capture);
        } else {
            capture->DeleteImageFile();
            // A picture whose save failed keeps its file and waits for a later save.
            (capture->LastCopyFailed() ? kept : dropped).push_back(capture);
        }
    }
    pendingCaptures_.swap(kept);
    for (const OrxRef<Capture>& capture : dropped) LetGoUnlessHeld(capture);
}

void LumoCaptureManager::OnCameraRemoving(const std::string&) {
    if (saveMode_ != kSaveAutomatic) return;
    std::vector<std::string> unsaved;
    {
        Platform::ScopedLock lock(captureLock_);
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
    StopWaiting(path);
    for (WaitingPicture& picture : waiting_) {
        if (picture.jpegPath == path) picture.jpegPath.clear();
    }
    OrxRef<Capture> removed;
    {
        Platform::ScopedLock lock(captureLock_);
        const auto found =
            std::find_if(pendingCaptures_.begin(), pendingCaptures_.end(),
                         [&](const OrxRef<Capture>& capture) { return capture->GetImageCameraPath() == path; });
        if (found == pendingCaptures_.end()) return;
        removed = *found;
        pendingCaptures_.erase(found);
    }
    LetGoUnlessHeld(removed);
}

}  // namespace TethrixCore
