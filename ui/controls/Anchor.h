#pragma once
// Anchors of the resizable layout: a point given in percent of the layout rectangle's width
// and height, and the pure arithmetic that keeps a child at fixed pixel margins from its two
// anchor points. Integer arithmetic, the division truncating toward zero.
#include <cstdint>

namespace TethrixUi {

struct Anchor {
    int32_t x;
    int32_t y;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};

constexpr Anchor AnchorNone{-1, -1};
constexpr Anchor AnchorTopLeft{0, 0};
constexpr Anchor AnchorTopCenter{50, 0};
constexpr Anchor AnchorTopRight{100, 0};
constexpr Anchor AnchorMiddleLeft{0, 50};
constexpr Anchor AnchorMiddleCenter{50, 50};
constexpr Anchor AnchorMiddleRight{100, 50};
constexpr Anchor AnchorBottomLeft{0, 100};
constexpr Anchor AnchorBottomCenter{50, 100};
constexpr Anchor AnchorBottomRight{100, 100};

struct LayoutPoint {
    int32_t x;
    int32_t y;
    friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};

// Right and bottom are exclusive, as the platform's rectangles.
struct LayoutRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// The anchors and margins of one child.
struct AnchorPlacement {
    Anchor topLeft;
    LayoutPoint marginTopLeft;
    Anchor bottomRight;
    LayoutPoint marginBottomRight;
};

// The placement of a child at `child` in a layout of `width` x `height`. A bottom-right
// anchor of AnchorNone takes the top-left anchor: the child keeps its size.
AnchorPlacement MakeAnchorPlacement(const LayoutRect& child, int32_t width, int32_t height, Anchor topLeft,
                                    Anchor bottomRight);

// Where the child goes in the layout rectangle `layout`.
LayoutRect ComputeAnchoredRect(const AnchorPlacement& placement, const LayoutRect& layout);

}  // namespace TethrixUi
