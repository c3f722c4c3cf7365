#include "ui/controls/CResizableDialog.h"

#include <QEvent>
#include <algorithm>

#include "ui/mfc/ErrorBoundary.h"

namespace TethrixUi {

CResizableDialog::CResizableDialog(int templateId, QWidget* parent) : CDialog(templateId, parent) {
    setSizeGripEnabled(false);
}

CResizableDialog::~CResizableDialog() = default;

void CResizableDialog::OnCreate() {
    SetMinTrackSize({width() + 2 * kFrameBorder, height() + 2 * kFrameBorder + kCaptionHeight});
    CreateGrip();
    ApplyMinimum();
}

QSize CResizableDialog::MinimumClientSize() {
    MinMaxInfo info;
    OnGetMinMaxInfo(info);
    return QSize(std::max(0, info.minTrackSize.x - 2 * kFrameBorder),
                 std::max(0, info.minTrackSize.y - 2 * kFrameBorder - kCaptionHeight));
}

void CResizableDialog::ApplyMinimum() {
    setMinimumSize(MinimumClientSize().expandedTo(FittedSize()));
    if (width() < minimumWidth() || height() < minimumHeight()) resize(size().expandedTo(minimumSize()));
}

void CResizableDialog::OnTemplateFitted(QSize needed) {
    RebaseAnchors(size().expandedTo(needed));
    ApplyMinimum();
}

void CResizableDialog::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    Guarded("CResizableDialog::OnSize", [&] {
        PlaceGrip();
        Relayout();
        OnSize();
    });
}

void CResizableDialog::changeEvent(QEvent* event) {
    CDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) PlaceGrip();
}

void CResizableDialog::showEvent(QShowEvent* event) {
    ApplyMinimum();
    CDialog::showEvent(event);
}

}  // namespace TethrixUi
