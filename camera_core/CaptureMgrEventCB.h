#pragma once
// Listener of one camera's capture session.
#include <cstdint>
#include <string>

#include "camera_core/CaptureStates.h"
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
    virtual void OnSessionEvent(uintptr_t first, uintptr_t second, uintptr_t third) {
        (void)first;
        (void)second;
        (void)third;
    }
};

}  // namespace TethrixCore
