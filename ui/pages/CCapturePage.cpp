#include "ui/pages/CCapturePage.h"

#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/mfc/CDialog.h"

namespace tethrix::ui {

CCapturePage::CCapturePage(CTethrixDlg& dialog) : CPropertyPage(130, kTitle), dialog_(dialog) {}

void CCapturePage::BuildControls() {
    auto* saveImages = new CDisabledItemComboBox(this);
    saveImages->setGeometry(DluX(8), DluY(8), DluX(140), DluY(14));
    RegisterItem(kSaveImagesCombo, saveImages);
}

}  // namespace tethrix::ui
