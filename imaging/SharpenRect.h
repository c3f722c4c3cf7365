#pragma once
// Rectangles in the modules' form: top, left, bottom, right with bottom and right exclusive,
// against the image model's inclusive PTRect. The arithmetic is 64-bit, so rectangles from
// files cannot overflow it.
#include <cstdint>

#include "foundation/PTRect.h"
#include "foundation/include/qlnx_abi.h"

namespace PictavelCore {

using SharpenRect = QLNXRect;

inline SharpenRect ToSharpenRect(const PTRect& r) {
    return {r.top, r.left, static_cast<int32_t>(int64_t(r.bottom) + 1), static_cast<int32_t>(int64_t(r.right) + 1)};
}

inline PTRect FromSharpenRect(const SharpenRect& r) {
    return PTRect(r.left, r.top, static_cast<int32_t>(int64_t(r.right) - 1),
                  static_cast<int32_t>(int64_t(r.bottom) - 1));
}

// 0 for a missing rectangle.
inline int64_t SharpenRectWidth(const SharpenRect* r) { return r ? int64_t(r->right) - r->left : 0; }
inline int64_t SharpenRectHeight(const SharpenRect* r) { return r ? int64_t(r->bottom) - r->top : 0; }

}  // namespace PictavelCore
