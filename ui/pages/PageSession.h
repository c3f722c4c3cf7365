#pragma once
// The main dialog as its pages see it: the camera in front and the cameras listed, the Save
// Images mode, the captures that hold the camera combo, the image browser, the preview's tool,
// the other pages, which page is in front, the one-second polling, and the window the pages'
// boxes open over and their messages go to. The main dialog implements it.
#include <cstdint>
#include <string>

#include "camera_core/Camera.h"
#include "foundation/OrxRef.h"

namespace TethrixUi {

class CDialog;
class CPropertyPage;
class CCapturePage;
class CCapturePreviewPage;

class PageSession {
public:
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    // The camera in front (none while no camera is there) and its name.
    virtual const OrxRef<TethrixCore::Camera>& CurrentCamera() const = 0;
    virtual const std::string& CurrentCameraName() const = 0;
    virtual int32_t GetCameraCount() = 0;
    // The camera is still in the camera list (one that went is not).
    virtual bool IsListed(const OrxRef<TethrixCore::Camera>& camera) = 0;

    // Where the pictures go (kSaveModeCard, kSaveModeAutomatic, kSaveModeManual).
    virtual int32_t SaveImagesMode() const = 0;
    virtual void SetSaveImagesMode(int32_t mode) = 0;
    // The camera goes on with `mode`, not the one chosen: it is kept, and Save Images shows it.
    virtual void ShowSaveImagesMode(int32_t mode) = 0;
    // The destination and its naming were set up anew.
    virtual void OnSetUpDestination() = 0;
    // Settings were written to the camera from its Properties: where it saves its pictures may
    // have changed, and the capture session follows it.
    virtual void OnCameraSettingsApplied() = 0;
    // A capture of the current camera ended, saved or not: it no longer holds the camera combo
    // and Save Images. `allCounted` ends every capture still counted.
    virtual void OnCaptureEnded(bool allCounted = false) = 0;
    virtual void EnableCameraCombo(bool enable) = 0;

    // The image browser's server, empty when it is not registered.
    virtual const std::string& ImagoraServerPath() const = 0;
    // The picture opens in the image browser at the next tick.
    virtual void QueueForImagora(const std::string& path) = 0;
    // The tool of the preview, kept while the pages come and go.
    virtual int32_t& CurrentPreviewTool() = 0;

    virtual CCapturePage* CapturePage() const = 0;
    virtual CCapturePreviewPage* PreviewPage() const = 0;
    // `page` is the page in front.
    virtual bool IsInFront(const CPropertyPage& page) const = 0;

    // The one-second polling of the cameras stops while a page works on a camera's files.
    virtual void StopPolling() = 0;
    virtual void StartPolling() = 0;

    // The main dialog's window: the owner of the pages' boxes and where their messages go.
    virtual CDialog& Window() = 0;

protected:
    PageSession() = default;
    ~PageSession() = default;
};

}  // namespace TethrixUi
