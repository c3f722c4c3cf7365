#include "ui/mfc/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace TethrixUi {

namespace {

QPointer<QWidget>& Main() {
    static QPointer<QWidget> main;
    return main;
}

}  // namespace

QWidget* AfxGetMainWnd() { return Main().data(); }

void AfxSetMainWnd(QWidget* window) { Main() = window; }

}  // namespace TethrixUi
