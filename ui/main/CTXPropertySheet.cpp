#include "ui/main/CTXPropertySheet.h"

#include <QKeyEvent>

#include "ui/mfc/ErrorBoundary.h"
#include "ui/services/HelpViewer.h"

namespace tethrix::ui {

void CTXPropertySheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Guarded("CTXPropertySheet::OnHelp", [] { HelpViewer::Current().ShowContext(kHelpContext); });
    }
    CResizablePropertySheet::keyPressEvent(event);
}

}  // namespace tethrix::ui
