#pragma once
// The arithmetic of turning a picture by quarter turns, clockwise: which angles are quarter
// turns, the frame a turn leaves, and where a rectangle of the picture lies once it is turned.
// The images that map crops through their rotation and the rendering that sees them turned
// share it.
#include <cstdint>

#include "foundation/PTRect.h"

namespace PictavelCore {

class QuarterTurn {
public:
    // 0, 90, 180 or 270 degrees.
    static bool Is(float degrees);
    // 90 and 270 degrees make the picture's width its height.
    static bool Sideways(float degrees);
    // The frame at the origin of a `width` x `height` picture, its sides exchanged when `sideways`.
    static PTRect Frame(int64_t width, int64_t height, bool sideways);
    // Where `rect` of a `width` x `height` picture lies once the picture is turned by `degrees`
    // (a quarter turn; 0 or any other angle leaves it where it is). The rectangle lies in the
    // picture: nothing here checks it.
    static PTRect Turn(const PTRect& rect, int64_t width, int64_t height, float degrees);
};

}  // namespace PictavelCore
