#pragma once
// Children anchored at percentages of the layout window's client area with fixed pixel
// margins; Relayout moves every anchored child for the current size, skipping those whose
// place is unchanged. (Qt paints double-buffered, so no background-erase machinery is needed.)
#include <QPointer>
#include <QWidget>

#include <vector>

#include "ui/controls/Anchor.h"

namespace TethrixUi {

class CResizableLayout {
public:
    struct LayoutInfo {
        QPointer<QWidget> child;
        AnchorPlacement placement;
    };

    virtual ~CResizableLayout() = default;

    // Registers a direct child of the layout window at its present place.
    void AnchorControl(QWidget* child, Anchor topLeft, Anchor bottomRight);
    void Relayout();
    void RemoveAllAnchors() { anchored_.clear(); }
    // Takes every anchored child's present place as its place in a layout of `layout`.
    void RebaseAnchors(QSize layout);
    const std::vector<LayoutInfo>& Anchored() const { return anchored_; }

protected:
    virtual QWidget* GetLayoutWindow() = 0;
    LayoutRect GetLayoutRect();

private:
    std::vector<LayoutInfo> anchored_;
};

LayoutRect ToLayoutRect(const QRect& rect);
QRect ToQRect(const LayoutRect& rect);

}  // namespace TethrixUi
