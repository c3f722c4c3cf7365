#pragma once
// A rectangle of pixels with inclusive coordinates: width = right - left + 1.
// All four coordinates 0 is the empty rectangle, which callers read as "no rectangle".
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
};

static_assert(sizeof(PTRect) == 16);

}  // namespace PictavelCore
