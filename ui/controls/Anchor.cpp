#include "ui/controls/Anchor.h"

namespace TethrixUi {

namespace {

int32_t Share(int32_t length, int32_t percent) { return length * percent / 100; }

}  // namespace

AnchorPlacement MakeAnchorPlacement(const LayoutRect& child, int32_t width, int32_t height, Anchor topLeft,
                                    Anchor bottomRight) {
    if (bottomRight == AnchorNone) bottomRight = topLeft;
    AnchorPlacement placement{};
    placement.topLeft = topLeft;
    placement.bottomRight = bottomRight;
    placement.marginTopLeft = {child.left - Share(width, topLeft.x), child.top - Share(height, topLeft.y)};
    placement.marginBottomRight = {child.right - Share(width, bottomRight.x),
                                   child.bottom - Share(height, bottomRight.y)};
    return placement;
}

LayoutRect ComputeAnchoredRect(const AnchorPlacement& p, const LayoutRect& layout) {
    const int32_t w = layout.Width();
    const int32_t h = layout.Height();
    return LayoutRect{layout.left + Share(w, p.topLeft.x) + p.marginTopLeft.x,
                      layout.top + Share(h, p.topLeft.y) + p.marginTopLeft.y,
                      layout.left + Share(w, p.bottomRight.x) + p.marginBottomRight.x,
                      layout.top + Share(h, p.bottomRight.y) + p.marginBottomRight.y};
}

}  // namespace TethrixUi
