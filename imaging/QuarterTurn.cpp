#include "imaging/QuarterTurn.h"

#include <utility>

namespace PictavelCore {

bool QuarterTurn::Is(float degrees) {
    return degrees == 0.0f || degrees == 90.0f || degrees == 180.0f || degrees == 270.0f;
}

bool QuarterTurn::Sideways(float degrees) { return degrees == 90.0f || degrees == 270.0f; }

PTRect QuarterTurn::Frame(int64_t width, int64_t height, bool sideways) {
    if (sideways) std::swap(width, height);
    return PTRect(0, 0, int32_t(width - 1), int32_t(height - 1));
}

PTRect QuarterTurn::Turn(const PTRect& rect, int64_t width, int64_t height, float degrees) {
    int64_t left = rect.left;
    int64_t top = rect.top;
    int64_t w = rect.Width();
    int64_t h = rect.Height();
    if (degrees == 90.0f) {
        left = height - 1 - rect.bottom;
        top = rect.left;
        std::swap(w, h);
    } else if (degrees == 180.0f) {
        left = width - 1 - rect.right;
        top = height - 1 - rect.bottom;
    } else if (degrees == 270.0f) {
        left = rect.top;
        top = width - 1 - rect.right;
        std::swap(w, h);
    }
    return PTRect(int32_t(left), int32_t(top), int32_t(left + w - 1), int32_t(top + h - 1));
}

}  // namespace PictavelCore
