#pragma once
#include <cstdint>

namespace PictavelCore {

// v rounded half up to n decimals (0 stays 0), computed in double without an integer
// conversion, so that any value a file holds rounds without overflow.
float RoundToDecimals(float value, int32_t decimals);

}  // namespace PictavelCore
