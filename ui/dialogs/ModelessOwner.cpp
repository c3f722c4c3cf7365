#include "ui/dialogs/ModelessOwner.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/mfc/MainWindow.h"

namespace TethrixUi {

void ModelessOwner::Take(QWidget* parent) {
    owner_ = parent != nullptr ? parent->window() : AfxGetMainWnd();
    disabled_ = false;
    if (!owner_.isNull() && owner_->isEnabled()) {
        owner_->setEnabled(false);
        disabled_ = true;
    }
}

void ModelessOwner::Give() {
    if (disabled_ && !owner_.isNull()) owner_->setEnabled(true);
    disabled_ = false;
}

void CentreOnMainWindow(QWidget& box) {
    QRect area;
    if (QWidget* main = AfxGetMainWnd(); main != nullptr && main != &box) {
        area = main->geometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->geometry();
    }
    if (area.isValid()) box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
}

}  // namespace TethrixUi
