#include "ui/controls/CResizableLayout.h"

namespace TethrixUi {

LayoutRect ToLayoutRect(const QRect& rect) {
    return LayoutRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const LayoutRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

LayoutRect CResizableLayout::GetLayoutRect() { return ToLayoutRect(GetLayoutWindow()->rect()); }

void CResizableLayout::AnchorControl(QWidget* child, Anchor topLeft, Anchor bottomRight) {
    if (child == nullptr) return;
    const LayoutRect layout = GetLayoutRect();
    anchored_.push_back(LayoutInfo{child, MakeAnchorPlacement(ToLayoutRect(child->geometry()), layout.Width(),
                                                              layout.Height(), topLeft, bottomRight)});
}

void CResizableLayout::RebaseAnchors(QSize layout) {
    for (LayoutInfo& info : anchored_) {
        if (info.child.isNull()) continue;
        info.placement = MakeAnchorPlacement(ToLayoutRect(info.child->geometry()), layout.width(), layout.height(),
                                             info.placement.topLeft, info.placement.bottomRight);
    }
}

void CResizableLayout::Relayout() {
    const LayoutRect layout = GetLayoutRect();
    for (const LayoutInfo& info : anchored_) {
        if (info.child.isNull()) continue;
        const QRect wanted = ToQRect(ComputeAnchoredRect(info.placement, layout));
        if (wanted != info.child->geometry()) info.child->setGeometry(wanted);
    }
}

}  // namespace TethrixUi
