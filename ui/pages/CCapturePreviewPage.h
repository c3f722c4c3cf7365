#pragma once
// The Capture Preview page (page 2): captures of cameras with a capture manager. For now it
// holds what the main dialog calls.
#include "ui/mfc/CPropertyPage.h"

namespace tethrix::ui {

class CTethrixDlg;

class CCapturePreviewPage : public CPropertyPage {
public:
    explicit CCapturePreviewPage(CTethrixDlg& dialog);

    // Finishes the captures still being saved.
    virtual void FinishCaptureSession() {}
    virtual void OnCameraChanged() {}
    // Takes a picture through the page's capture manager.
    virtual void TakePicture() {}
    virtual void Refresh() {}
    // Hands the save-images mode to the capture manager.
    virtual void ApplySaveMode(int32_t mode) { (void)mode; }
    virtual void OnSetUpDestination() {}

    static constexpr int kTitle = 60108;

protected:
    CTethrixDlg& dialog_;
};

}  // namespace tethrix::ui
