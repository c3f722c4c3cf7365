#include "ui/mfc/CPropertyPage.h"

#include "ui/mfc/ErrorBoundary.h"

namespace tethrix::ui {

CPropertyPage::CPropertyPage(int templateId, int titleId)
    : QWidget(nullptr), CWndBase(static_cast<QWidget&>(*this)), templateId_(templateId), titleId_(titleId) {}

CPropertyPage::~CPropertyPage() = default;

bool CPropertyPage::EnsureWindow() {
    if (!built_) {
        built_ = true;
        BuildControls();
        SetHasWindow(true);
        Guarded("CPropertyPage::OnInitDialog", [&] { OnInitDialog(); });
    }
    return HasWindow();
}

bool CPropertyPage::event(QEvent* event) {
    if (HandleBaseEvent(event)) return true;
    return QWidget::event(event);
}

}  // namespace tethrix::ui
