#pragma once
// The program's message boxes as it shows them: the box is built over the dialog that runs
// (else the active window) and runs until it is closed. Tests that look at the program's own
// box replace only how it runs.
#include <string>

#include "ui/mfc/MessageBoxes.h"

class QMessageBox;

namespace TethrixUi {

class WidgetMessageBoxes : public MessageBoxes {
public:
    int Show(const std::string& caption, const std::string& text, MessageIcon icon) override;

protected:
    // Runs the box until it is closed: its own event loop.
    virtual void Run(QMessageBox& box);
};

}  // namespace TethrixUi
