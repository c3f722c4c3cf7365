#include "camera_core/Capture.h"

#include "camera_core/Camera.h"

namespace TethrixCore {

using PictavelCore::FilePathSpec;
using PictavelCore::ImageProcessParam;

Capture::Capture(const OrxRef<Camera>& camera, SaveMode mode) : saveMode_(mode), camera_(camera) {}

Capture::~Capture() {
    if (camera_) camera_->RemoveCameraEventCB(this);
}

// ---- the camera's events ---------------------------------------------------------------

void Capture::OnShutter(const std::string&) { Abort(); }

void Capture::OnCameraRemoved(const std::string&) {
    state_ = kCaptureFinished;
    imageFileState_ = kFileGone;
    cancel_ = true;
}

// ---- operations ------------------------------------------------------------------------

void Capture::CopyToDestination() {
    FilePathSpec ignored;
    AskDestination(ignored);
}

std::string Capture::GetFileName() { return fileName_; }

void Capture::Abort() { abort_ = true; }

void Capture::Cancel() { cancel_ = true; }

OrxRef<PictavelCore::Image> Capture::GetImage() { return image_; }

std::string Capture::GetImageCameraPath() { return imageCameraPath_; }

std::string Capture::GetPreviewCameraPath() { return previewCameraPath_; }

FilePathSpec Capture::GetImagePath() { return imagePath_; }

FilePathSpec Capture::GetTempFolderPath() { return tempFolder_; }

CaptureState Capture::TakeState() {
    const CaptureState was = state_;
    if (was == kCaptureNew || was == kCapturePreviewed) state_ = kCaptureReleased;
    return was;
}

std::string Capture::GetCameraName() { return camera_ ? camera_->GetName() : std::string(); }

bool Capture::Progress(int) { return !abort_; }

void Capture::AddCaptureEventCB(CaptureEventCB* listener) { listeners_.Add(listener); }

void Capture::RemoveCaptureEventCB(CaptureEventCB* listener) {
    if (listener != nullptr) listeners_.Remove(listener);
}

ImageProcessParam Capture::GetProcessParam() const { return rendering_.GetProcessParam(); }

void Capture::SetProcessParam(const ImageProcessParam& param) { rendering_.SetProcessParam(param); }

void Capture::WriteToFile(const void* data, uint32_t length) {
    if (!outputFile_) return;
    try {
        bytesTransferred_ += static_cast<uint32_t>(outputFile_->Write(data, 1, length));
    } catch (const OrxErrp& error) {
        savedError_ = error;
    }
}

// ---- reports ---------------------------------------------------------------------------
// A listener may drop every other hold of this capture; the report holds one until it ends,
// and each listener call gets a reference of its own.

void Capture::NotifyCompanionFile() {
    const OrxRef<Capture> self(this);
    listeners_.Raise([&](CaptureEventCB* listener) { listener->OnCompanionFile(self); });
}

void Capture::NotifyPreviewReady(const PictavelCore::PTRect& output, int32_t channels,
                                 PictavelCore::RenderBuffer*& target) {
    const OrxRef<Capture> self(this);
    target = nullptr;
    listeners_.RaiseUntil([&](CaptureEventCB* listener) {
        listener->OnPreviewReady(self, output, channels, target);
        return target != nullptr;
    });
}

void Capture::NotifyPreviewRendered() {
    const OrxRef<Capture> self(this);
    listeners_.Raise([&](CaptureEventCB* listener) { listener->OnPreviewRendered(self); });
}

bool Capture::AskDestination(FilePathSpec& path) {
    const OrxRef<Capture> self(this);
    const std::string name = fileName_;
    return listeners_.RaiseUntil([&](CaptureEventCB* listener) { return listener->GetDestination(self, name, path); });
}

void Capture::AskFileExists(FilePathSpec& path, int32_t& answer) {
    const OrxRef<Capture> self(this);
    listeners_.Raise([&](CaptureEventCB* listener) { listener->OnFileExists(path, answer); });
}

void Capture::NotifyImageSaved() {
    const OrxRef<Capture> self(this);
    listeners_.Raise([&](CaptureEventCB* listener) { listener->OnImageSaved(self); });
}

void Capture::NotifyProgress(int32_t percent) {
    const OrxRef<Capture> self(this);
    listeners_.Raise([&](CaptureEventCB* listener) { listener->OnProgress(self, percent); });
}

void Capture::NotifyCaptureError(OrxErrp& error) {
    const OrxRef<Capture> self(this);
    listeners_.Raise([&](CaptureEventCB* listener) { listener->OnCaptureError(self, error); });
}

}  // namespace TethrixCore
