#include "ui/mfc/WidgetMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

namespace TethrixUi {

int WidgetMessageBoxes::Show(const std::string& caption, const std::string& text, MessageIcon icon) {
    // Over the dialog that runs, not over the help window when that one has the focus.
    QWidget* over = QApplication::activeModalWidget();
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(caption, text, icon, over != nullptr ? over : QApplication::activeWindow());
    Run(*box);
    return 1;
}

void WidgetMessageBoxes::Run(QMessageBox& box) { box.exec(); }

}  // namespace TethrixUi
