#include "ui/pages/CPropertiesPage.h"

namespace tethrix::ui {

CPropertiesPage::CPropertiesPage(CTethrixDlg& dialog) : CPropertyPage(131, kTitle), dialog_(dialog) {}

}  // namespace tethrix::ui
