#pragma once
// The Capture Session page (page 1): saving the new images of cameras without a capture
// manager. For now it holds what the main dialog calls and its Save Images combo.
#include "ui/mfc/CPropertyPage.h"

namespace tethrix::ui {

class CTethrixDlg;
class CDisabledItemComboBox;

class CCapturePage : public CPropertyPage {
public:
    explicit CCapturePage(CTethrixDlg& dialog);

    virtual void ReleaseCopyEngine() {}
    virtual void OnCameraChanged() {}
    virtual void CopyNext() {}
    virtual void Refresh() {}
    // The Set Up... button (1019).
    virtual void OnSetUp() {}
    void SetRenameWhileCapturing(bool rename) { renameWhileCapturing_ = rename; }
    bool RenameWhileCapturing() const { return renameWhileCapturing_; }
    void EnableSaveImagesCombo(bool enable) { EnableDlgItem(kSaveImagesCombo, enable); }

    static constexpr int kTitle = 60107;
    static constexpr int kSaveImagesCombo = 1087;

protected:
    void BuildControls() override;
    CTethrixDlg& dialog_;

private:
    bool renameWhileCapturing_ = false;
};

}  // namespace tethrix::ui
