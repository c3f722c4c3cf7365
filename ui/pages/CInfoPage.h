#pragma once
// The About Your Camera page (page 4). For now it holds what the main dialog calls.
#include "ui/mfc/CPropertyPage.h"

namespace tethrix::ui {

class CTethrixDlg;

class CInfoPage : public CPropertyPage {
public:
    explicit CInfoPage(CTethrixDlg& dialog);
    virtual void OnCameraChanged() {}

    static constexpr int kTitle = 60110;

protected:
    CTethrixDlg& dialog_;
};

}  // namespace tethrix::ui
