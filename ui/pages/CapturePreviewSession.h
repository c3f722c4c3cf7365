#pragma once
// The capture session behind the Capture Preview page, without its window: the current camera's
// capture manager and how it names the pictures, the capture shown, the processing parameters
// kept for the next capture (profile item 14), and whether a new capture still waits for Save to
// be offered. The page listens to the manager while the session holds it, and through it to
// every capture's way to the computer; to the capture shown it listens for its preview only.
#include <cstdint>

#include "camera_core/Capture.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureManager.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "foundation/OrxRef.h"
#include "imaging/ImageProcessParam.h"

namespace TethrixUi {

class CapturePreviewSession {
public:
    // `previewListener` hears the preview of the capture shown.
    CapturePreviewSession(TethrixCore::CaptureMgrEventCB& managerListener,
                          TethrixCore::CaptureEventCB& previewListener);
    // The manager and the captures may outlive the session: they let go of the listeners.
    ~CapturePreviewSession();
    CapturePreviewSession(const CapturePreviewSession&) = delete;
    CapturePreviewSession& operator=(const CapturePreviewSession&) = delete;

    const OrxRef<TethrixCore::CaptureManager>& CaptureManager() const { return captureManager_; }
    const OrxRef<TethrixCore::Capture>& CurrentCapture() const { return currentCapture_; }

    // The session's manager from now on (none leaves the session without one).
    void AttachManager(const OrxRef<TethrixCore::CaptureManager>& manager);
    // The manager names the pictures after the destination's set-up (items 4 to 6).
    void ConfigureNaming();
    // The manager and the profile agree on the running number, the larger of the two; false
    // without a manager.
    bool KeepRunningNumber();
    // The manager goes, and with it the listener.
    void ReleaseManager();

    // `capture` is shown from now on; it takes the rotation kept unless the camera's settings
    // are used, and waits for Save to be offered. False for none (the one shown goes).
    bool TakeUpCapture(const OrxRef<TethrixCore::Capture>& capture, bool useCameraSettings);
    void ReleaseCurrentCapture();
    // True once after a new capture: Save is to be offered for it now.
    bool TakeSavePending();

    // Item 14, read and written.
    void LoadSavedParam();
    void StoreSavedParam() const;
    bool SavedParamValid() const { return savedParamValid_; }
    const PictavelCore::ImageProcessParam& SavedParam() const { return savedParam_; }
    // Keeps `param` for the next capture, valid or not as before.
    void SetSavedParam(const PictavelCore::ImageProcessParam& param) { savedParam_ = param; }
    // The preview of `capture` is about to render: unless the camera's settings are used, the
    // capture shown takes the kept parameters where its image allows them; the parameters
    // `capture` renders with are kept.
    void TakeUpPreviewParam(const OrxRef<TethrixCore::Capture>& capture, bool useCameraSettings);
    // The parameters of the capture shown are kept, when one is shown.
    void KeepCurrentParam();
    // Gives the capture shown `param`, keeps what it took and renders its preview again.
    void Apply(const PictavelCore::ImageProcessParam& param);

private:
    // The kept parameters applied to `param` of a new capture, where `image` takes them.
    void ApplySavedParam(PictavelCore::Image& image, PictavelCore::ImageProcessParam& param) const;

    TethrixCore::CaptureMgrEventCB& managerListener_;
    TethrixCore::CaptureEventCB& previewListener_;
    OrxRef<TethrixCore::CaptureManager> captureManager_;
    OrxRef<TethrixCore::Capture> currentCapture_;
    PictavelCore::ImageProcessParam savedParam_;
    bool savedParamValid_ = false;
    bool savePending_ = false;
};

}  // namespace TethrixUi
