#pragma once
// A rectangle of pixels with inclusive coordinates: width = right - left + 1.
// All four coordinates 0 is the empty rectangle, which callers read as "no rectangle".
// A plain 16-byte value: it travels inside pixel arrays and parameter sets by copy.
#include <cstdint>

namespace PictavelCore {

struct PTRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    PTRect() = default;
    PTRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    bool operator==(const PTRect&) const = default;

    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    void SetEmpty() { *this = PTRect(); }

    // Wide enough for any two coordinates, so hostile rectangles from files cannot overflow.
    int64_t Width() const { return int64_t(right) - left + 1; }
    int64_t Height() const { return int64_t(bottom) - top + 1; }

    bool Contains(int32_t x, int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }

    // Keeps the size; the centre lands on (x, y), halves truncated towards zero.
    void CenterOn(int32_t x, int32_t y) {
        const int64_t w = Width();
        const int64_t h = Height();
        SetHorizontal(int64_t(x) - w / 2, w);
        SetVertical(int64_t(y) - h / 2, h);
    }

    // Moves the rectangle inside `bounds` where it fits; where it does not, it keeps its left
    // and top edge and is clipped on the right and at the bottom.
    void ConstrainTo(const PTRect& bounds) {
        const int64_t w = Width();
        const int64_t h = Height();
        if (left < bounds.left) left = bounds.left;
        SetHorizontal(left, w);
        if (right > bounds.right) right = bounds.right;
        if (top < bounds.top) top = bounds.top;
        SetVertical(top, h);
        if (bottom > bounds.bottom) bottom = bounds.bottom;
    }

    void MoveToOrigin() {
        const int64_t w = Width();
        const int64_t h = Height();
        SetHorizontal(0, w);
        SetVertical(0, h);
    }

private:
    void SetHorizontal(int64_t newLeft, int64_t width) {
        left = static_cast<int32_t>(newLeft);
        right = static_cast<int32_t>(newLeft + width - 1);
    }
    void SetVertical(int64_t newTop, int64_t height) {
        top = static_cast<int32_t>(newTop);
        bottom = static_cast<int32_t>(newTop + height - 1);
    }
};

static_assert(sizeof(PTRect) == 16);

}  // namespace PictavelCore
