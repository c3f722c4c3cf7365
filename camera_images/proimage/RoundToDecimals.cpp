#include "camera_images/proimage/RoundToDecimals.h"

#include <cmath>

namespace PictavelCore {

float RoundToDecimals(float value, int32_t decimals) {
    if (value == 0.0f) return value;
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::floor(double(value) * scale + 0.5) / scale);
}

}  // namespace PictavelCore
