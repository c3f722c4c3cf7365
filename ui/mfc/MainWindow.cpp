#include "ui/mfc/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace tethrix::ui {

namespace {

QPointer<QWidget>& Main() {
    static QPointer<QWidget> main;
    return main;
}

}  // namespace

QWidget* AfxGetMainWnd() { return Main().data(); }

void AfxSetMainWnd(QWidget* window) { Main() = window; }

}  // namespace tethrix::ui
