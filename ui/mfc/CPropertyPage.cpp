#include "ui/mfc/CPropertyPage.h"

#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/TemplateFit.h"

namespace TethrixUi {

CPropertyPage::CPropertyPage(int templateId, int titleId)
    : QWidget(nullptr), CWndBase(static_cast<QWidget&>(*this)), templateId_(templateId), titleId_(titleId) {}

CPropertyPage::~CPropertyPage() = default;

namespace {

// A page built once it is already shown: its new controls appear as a template's controls do,
// unless the template hides them.
void ShowNewControls(QWidget& page) {
    for (QObject* child : page.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && !control->isWindow() && !control->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            control->show();
        }
    }
}

}  // namespace

bool CPropertyPage::EnsureWindow() {
    if (!built_) {
        built_ = true;
        BuildControls();
        if (isVisible()) ShowNewControls(*this);
        SetHasWindow(true);
        Guarded("CPropertyPage::OnInitDialog", [&] { OnInitDialog(); });
        // The sheet, and the dialog round it, make room for what the language's texts need.
        Guarded("FitTemplateToTexts", [&] { setMinimumSize(minimumSize().expandedTo(FitTemplateToTexts(*this))); });
    }
    return HasWindow();
}

bool CPropertyPage::event(QEvent* event) {
    if (HandleBaseEvent(event)) return true;
    return QWidget::event(event);
}

}  // namespace TethrixUi
