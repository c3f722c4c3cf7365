#pragma once
// A property sheet whose pages follow its size. The tab widget lays its pages out itself;
// the sheet keeps the page rectangle arithmetic and a resizer for controls it registers.
#include "ui/controls/CDlgItemResizer.h"
#include "ui/mfc/CPropertySheet.h"

namespace TethrixUi {

// The pages' rectangle: the one remembered at initialisation, grown by what the client
// rectangle grew since.
LayoutRect PageRectFor(const LayoutRect& initialPage, const LayoutRect& initialClient, const LayoutRect& client);

class CResizablePropertySheet : public CPropertySheet {
public:
    explicit CResizablePropertySheet(QWidget* parent = nullptr) : CPropertySheet(parent) {}
    // Remembers the client and page rectangles.
    void OnInitSheet();
    LayoutRect GetPageRect() const;
    CDlgItemResizer& Resizer() { return resizer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDlgItemResizer resizer_;
    LayoutRect initialPage_{0, 0, 0, 0};
    LayoutRect initialClient_{0, 0, 0, 0};
    bool initialised_ = false;
};

}  // namespace TethrixUi
