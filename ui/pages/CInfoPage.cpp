#include "ui/pages/CInfoPage.h"

namespace tethrix::ui {

CInfoPage::CInfoPage(CTethrixDlg& dialog) : CPropertyPage(129, kTitle), dialog_(dialog) {}

}  // namespace tethrix::ui
