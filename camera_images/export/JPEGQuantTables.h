#pragma once
// The fixed quantisation tables of the camera raw images, chosen by (selector, quality kind):
// each maps 1 to 1, 2 to 2 and anything else to 0, and row 3 x selector + quality kind of the
// table gives the 64 values (natural order; the same for luminance and chrominance) and the
// quality that jpeg_quality_scaling turns into their scale. Always answers true.
#include <array>
#include <cstdint>

namespace PictavelCore {

class JPEGQuantTables {
public:
    using Table = std::array<int32_t, 64>;

    static bool Choose(int32_t chrominance, int32_t selector, int32_t qualityKind, Table& values, int32_t& quality);
};

}  // namespace PictavelCore
