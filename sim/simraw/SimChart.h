#pragma once
// The synthetic test chart of simulated pictures: a grey ramp, colour patches and a zone
// plate, as 12-bit linear camera RGB. The chart is drawn in blocks of 2 x 2 pixels (one colour
// each), so that a colour mosaic of it holds every colour whole; where a width or height is odd
// the last column or row repeats the block before it.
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

// A grey object photographed under one kind of light: the rectangle it fills (inclusive) and
// the camera RGB it was recorded as.
struct GreyPatch {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint16_t rgb[3] = {0, 0, 0};
};

class SimChart {
public:
    // Daylight (neutral), then tungsten, fluorescent and flash: the lightings 0 to 3.
    static constexpr int32_t kGreyPatches = 4;

    // The seed shifts the patch colours and the zone plate, so that pictures differ. The grey
    // ramp fills the top third; the colour patches the first three quarters of the middle
    // third, the grey patches its last quarter; the zone plate the bottom third.
    // Sizes below 2 count as 2.
    static RgbImage Render(int32_t width, int32_t height, uint32_t seed);
    // The colours of the blocks alone: (width / 2) x (height / 2).
    static RgbImage RenderBlocks(int32_t width, int32_t height, uint32_t seed);
    // The first pixel of the block that pixel `at` of an extent shows.
    static int32_t BlockOrigin(int32_t at, int32_t extent);
    // Grey patch 0 to kGreyPatches - 1 of a chart of that size (the same for every seed).
    static GreyPatch Grey(int32_t width, int32_t height, int32_t index);
    // Box-averaged reduction by an integer factor (at least 1).
    static RgbImage Reduce(const RgbImage& image, int32_t factor);
    // Reduce(Render(width, height, seed), factor) from RenderBlocks(width, height, seed).
    static RgbImage ReduceBlocks(const RgbImage& blocks, int32_t width, int32_t height, int32_t factor);
};

}  // namespace simraw
