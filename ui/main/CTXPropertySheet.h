#pragma once
// The main dialog's sheet with the five pages. F1 asks the help for the main dialog's context.
#include "ui/controls/CResizablePropertySheet.h"

namespace tethrix::ui {

class CTXPropertySheet : public CResizablePropertySheet {
public:
    explicit CTXPropertySheet(QWidget* parent) : CResizablePropertySheet(parent) {}
    static constexpr uint32_t kHelpContext = 0x20000 + 102;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tethrix::ui
