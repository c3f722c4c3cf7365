#pragma once
// The main dialog's sheet with the five pages. F1 on a page reaches the main dialog, which
// opens the help at that page's section.
#include "ui/controls/CResizablePropertySheet.h"

namespace TethrixUi {

class CTXPropertySheet : public CResizablePropertySheet {
public:
    explicit CTXPropertySheet(QWidget* parent) : CResizablePropertySheet(parent) {}
};

}  // namespace TethrixUi
