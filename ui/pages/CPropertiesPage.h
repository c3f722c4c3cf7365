#pragma once
// The Properties page (page 3). For now it holds what the main dialog calls.
#include "ui/mfc/CPropertyPage.h"

namespace tethrix::ui {

class CTethrixDlg;

class CPropertiesPage : public CPropertyPage {
public:
    explicit CPropertiesPage(CTethrixDlg& dialog);
    virtual void OnCameraChanged() {}

    static constexpr int kTitle = 60109;

protected:
    CTethrixDlg& dialog_;
};

}  // namespace tethrix::ui
