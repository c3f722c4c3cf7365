#include "tools/simraw/SimChart.h"

#include <algorithm>
#include <cmath>

namespace simraw {
namespace {

constexpr int32_t kWhite = 4095;

// Linear camera RGB of the patch row (skin, sky, foliage, primaries and secondaries).
constexpr uint16_t kPatches[][3] = {
    {1810, 1200, 950}, {780, 1180, 1900}, {700, 1350, 560},  {3300, 600, 500},
    {600, 2900, 700},  {550, 700, 3100},  {3200, 3000, 600}, {3000, 700, 2900},
};
constexpr int32_t kPatchCount = static_cast<int32_t>(sizeof(kPatches) / sizeof(kPatches[0]));

// One mid grey as the camera records it under neutral light and under three casts.
constexpr uint16_t kGreys[SimChart::kGreyPatches][3] = {
    {1600, 1600, 1600}, {2300, 1600, 900}, {1200, 1600, 2200}, {1300, 1800, 1250},
};

struct Bands {
    int32_t rampEnd;
    int32_t patchEnd;
    int32_t greyStart;
};

Bands BandsOf(int32_t height) {
    const int32_t rampEnd = height / 3;
    const int32_t patchEnd = 2 * height / 3;
    // the greys take the last quarter of the middle third, so the colour patches keep its middle
    return {rampEnd, patchEnd, patchEnd - (patchEnd - rampEnd) / 4};
}

uint16_t Clamp12(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, kWhite)); }

void Put(RgbImage& img, int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 3;
    img.samples[at] = r;
    img.samples[at + 1] = g;
    img.samples[at + 2] = b;
}

}  // namespace

RgbImage SimChart::Render(int32_t width, int32_t height, uint32_t seed) {
    RgbImage img;
    img.width = std::max(width, 1);
    img.height = std::max(height, 1);
    img.samples.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3, 0);
    const Bands bands = BandsOf(img.height);
    const int32_t rampEnd = bands.rampEnd;
    const int32_t patchEnd = bands.patchEnd;
    const int32_t shift = static_cast<int32_t>(seed % 97) * 8;
    const double frequency = 0.0009 + static_cast<double>(seed % 13) * 0.00005;
    const double cx = img.width / 2.0;
    const double cy = (patchEnd + img.height) / 2.0;
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            if (y < rampEnd) {
                const uint16_t v = Clamp12(static_cast<int64_t>(x) * kWhite / std::max(img.width - 1, 1));
                Put(img, x, y, v, v, v);
            } else if (y < patchEnd && y >= bands.greyStart) {
                const auto& g = kGreys[static_cast<int64_t>(x) * kGreyPatches / img.width];
                Put(img, x, y, g[0], g[1], g[2]);
            } else if (y < patchEnd) {
                const int32_t patch = static_cast<int32_t>(static_cast<int64_t>(x) * kPatchCount / img.width);
                const auto& c = kPatches[patch];
                Put(img, x, y, Clamp12(c[0] + shift), Clamp12(c[1]), Clamp12(c[2] + shift / 2));
            } else {
                const double dx = x - cx;
                const double dy = y - cy;
                const double zone = 0.5 + 0.5 * std::cos(frequency * (dx * dx + dy * dy));
                const uint16_t v = Clamp12(std::lround(200.0 + zone * 3600.0));
                Put(img, x, y, v, v, v);
            }
        }
    }
    return img;
}

GreyPatch SimChart::Grey(int32_t width, int32_t height, int32_t index) {
    width = std::max(width, 1);
    const Bands bands = BandsOf(std::max(height, 1));
    index = std::clamp(index, 0, kGreyPatches - 1);
    // The columns whose x * kGreyPatches / width is the index.
    const auto firstColumn = [width](int32_t i) {
        return static_cast<int32_t>((static_cast<int64_t>(i) * width + kGreyPatches - 1) / kGreyPatches);
    };
    GreyPatch patch;
    patch.left = firstColumn(index);
    patch.right = firstColumn(index + 1) - 1;
    patch.top = bands.greyStart;
    patch.bottom = bands.patchEnd - 1;
    for (int c = 0; c < 3; ++c) patch.rgb[c] = kGreys[index][c];
    return patch;
}

RgbImage SimChart::Reduce(const RgbImage& image, int32_t factor) {
    factor = std::max(factor, 1);
    RgbImage out;
    out.width = std::max(image.width / factor, 1);
    out.height = std::max(image.height / factor, 1);
    out.samples.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3, 0);
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            for (int32_t c = 0; c < 3; ++c) {
                int64_t sum = 0;
                int64_t n = 0;
                for (int32_t j = 0; j < factor && y * factor + j < image.height; ++j) {
                    for (int32_t i = 0; i < factor && x * factor + i < image.width; ++i) {
                        sum += image.At(x * factor + i, y * factor + j, c);
                        ++n;
                    }
                }
                out.samples[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 3 +
                            static_cast<size_t>(c)] = static_cast<uint16_t>(n ? (sum + n / 2) / n : 0);
            }
        }
    }
    return out;
}

}  // namespace simraw
