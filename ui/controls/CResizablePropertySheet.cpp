#include "ui/controls/CResizablePropertySheet.h"

#include "ui/controls/CResizableLayout.h"

namespace TethrixUi {

LayoutRect PageRectFor(const LayoutRect& initialPage, const LayoutRect& initialClient, const LayoutRect& client) {
    return LayoutRect{initialPage.left, initialPage.top, initialPage.right + (client.right - initialClient.right),
                      initialPage.bottom + (client.bottom - initialClient.bottom)};
}

void CResizablePropertySheet::OnInitSheet() {
    initialClient_ = ToLayoutRect(rect());
    QWidget* page = currentWidget();
    initialPage_ = page != nullptr ? ToLayoutRect(page->geometry()) : initialClient_;
    initialised_ = true;
}

LayoutRect CResizablePropertySheet::GetPageRect() const {
    return PageRectFor(initialPage_, initialClient_, ToLayoutRect(rect()));
}

void CResizablePropertySheet::resizeEvent(QResizeEvent* event) {
    CPropertySheet::resizeEvent(event);
    if (initialised_) resizer_.Resize(this);
}

}  // namespace TethrixUi
