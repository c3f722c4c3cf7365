#include "ui/pages/CCapturePreviewPage.h"

namespace tethrix::ui {

CCapturePreviewPage::CCapturePreviewPage(CTethrixDlg& dialog) : CPropertyPage(0, kTitle), dialog_(dialog) {}

}  // namespace tethrix::ui
