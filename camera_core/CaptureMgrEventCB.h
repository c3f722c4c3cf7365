#pragma once
// Listener of one camera's capture session. Besides the new captures, it hears every step of a
// picture's way to the computer, of whichever capture of the session: the session asks it and
// reports to it for each capture it holds, the one shown as well as one that waited.
#include <cstdint>
#include <string>

#include "camera_core/CaptureStates.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"

namespace TethrixCore {

class Capture;

class CaptureMgrEventCB {
public:
    virtual ~CaptureMgrEventCB() = default;
    // A capture of a new raw file; its preview will be rendered.
    virtual void OnNewCapture(const OrxRef<Capture>& capture) = 0;
    // A capture of a file without preview (".RCF", ".TIF").
    virtual void OnNewFileCapture(const OrxRef<Capture>& capture) { (void)capture; }
    // Starting a capture of the camera file at `path` failed.
    virtual void OnCaptureError(const std::string& path, OrxErrp error) {
        (void)path;
        (void)error;
    }
    // The session saves as its camera does now, not as it was set: `mode` is where the camera's
    // pictures go (one arrived in its memory, or the camera was set elsewhere).
    virtual void OnSaveModeTakenUp(SaveMode mode) { (void)mode; }
    // A picture the camera stored on its card at `path`: no capture takes it, nothing of it is
    // saved to the computer, and the shutter that took it has had its outcome.
    virtual void OnPictureOnCard(const std::string& path) { (void)path; }
    virtual void OnSessionEvent(uintptr_t first, uintptr_t second, uintptr_t third) {
        (void)first;
        (void)second;
        (void)third;
    }

    // --- a capture's way to the computer -------------------------------------------------
    // Where the picture of `capture`, named `fileName` on the camera, is saved. True when the
    // listener gave a destination; no further listener is asked then.
    virtual bool GetCaptureDestination(const OrxRef<Capture>& capture, const std::string& fileName,
                                       PictavelCore::FilePathSpec& destination) {
        (void)capture;
        (void)fileName;
        (void)destination;
        return false;
    }
    // A file stands at a capture's destination: `choice` (in/out) says what becomes of it and
    // of the picture; `destination` may be given another path (Save As).
    virtual void OnCaptureFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) {
        (void)destination;
        (void)choice;
    }
    // The picture is being read from the camera: `percent` of it is saved.
    virtual void OnCaptureProgress(const OrxRef<Capture>& capture, int32_t percent) {
        (void)capture;
        (void)percent;
    }
    // The picture of `capture` is saved.
    virtual void OnCaptureSaved(const OrxRef<Capture>& capture) { (void)capture; }
    // `error` befell `capture`: its save (the picture stays on the camera), its preview or the
    // deletion of its camera file.
    virtual void OnCaptureFailed(const OrxRef<Capture>& capture, OrxErrp error) {
        (void)capture;
        (void)error;
    }
};

}  // namespace TethrixCore
