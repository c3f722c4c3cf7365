#pragma once
// The application's main window (the main dialog while one runs), as boxes and message
// boxes look for their owner. Null when there is none or it has gone.
class QWidget;

namespace TethrixUi {

QWidget* AfxGetMainWnd();
void AfxSetMainWnd(QWidget* window);

}  // namespace TethrixUi
