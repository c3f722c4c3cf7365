#pragma once
// The synthetic test chart of simulated pictures: a grey ramp, colour patches and a zone
// plate, as 12-bit linear camera RGB.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace simraw {

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> samples;  // width * height * 3, row by row, 0..4095

    uint16_t At(int32_t x, int32_t y, int32_t channel) const {
        return samples[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 +
                       static_cast<size_t>(channel)];
    }
};

class SimChart {
public:
    // The seed shifts the patch colours and the zone plate, so that pictures differ.
    static RgbImage Render(int32_t width, int32_t height, uint32_t seed);
    // Box-averaged reduction by an integer factor (at least 1).
    static RgbImage Reduce(const RgbImage& image, int32_t factor);
};

}  // namespace simraw
