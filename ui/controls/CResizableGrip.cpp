#include "ui/controls/CResizableGrip.h"

namespace TethrixUi {

bool CResizableGrip::CreateGrip() {
    QWidget* window = GetGripWindow();
    grip_ = new QSizeGrip(window);
    grip_->resize(grip_->sizeHint());
    PlaceGrip();
    ShowGrip(true);
    return true;
}

void CResizableGrip::PlaceGrip() {
    if (grip_.isNull()) return;
    QWidget* window = GetGripWindow();
    const QSize size = grip_->size();
    grip_->move(window->width() - size.width(), window->height() - size.height());
    grip_->lower();
    grip_->setEnabled(!window->isMaximized());
}

void CResizableGrip::ShowGrip(bool show) {
    if (!grip_.isNull()) grip_->setVisible(show);
}

}  // namespace TethrixUi
