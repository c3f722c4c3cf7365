#include "sim/simraw/SimChart.h"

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

// One mid grey as the camera records it under daylight (5500 K, where its channels balance),
// tungsten (2850 K), fluorescent (4200 K) and flash (6000 K) light: under light of K the
// bodies record white as ((5500 / K)^0.8, 1, (K / 5500)^0.9).
constexpr uint16_t kGreys[SimChart::kGreyPatches][3] = {
    {1600, 1600, 1600},
    {2707, 1600, 885},
    {1985, 1600, 1255},
    {1492, 1600, 1730},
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

void Put(RgbImage& img, int32_t x, int32_t y, int32_t channel, uint16_t v) {
    img.samples[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 3 +
                static_cast<size_t>(channel)] = v;
}

// The colour of the chart at the top-left pixel (x, y) of a 2 x 2 block.
void Scene(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t seed, uint16_t rgb[3]) {
    const Bands bands = BandsOf(height);
    const int32_t shift = static_cast<int32_t>(seed % 97) * 8;
    auto set = [rgb](uint16_t r, uint16_t g, uint16_t b) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    };
    if (y < bands.rampEnd) {
        const uint16_t v = Clamp12(static_cast<int64_t>(x) * kWhite / std::max(width - 1, 1));
        set(v, v, v);
    } else if (y < bands.patchEnd && y >= bands.greyStart) {
        const auto& g = kGreys[static_cast<int64_t>(x) * SimChart::kGreyPatches / width];
        set(g[0], g[1], g[2]);
    } else if (y < bands.patchEnd) {
        const auto& c = kPatches[static_cast<int64_t>(x) * kPatchCount / width];
        set(Clamp12(c[0] + shift), Clamp12(c[1]), Clamp12(c[2] + shift / 2));
    } else {
        const double frequency = 0.0009 + static_cast<double>(seed % 13) * 0.00005;
        const double dx = x - width / 2.0;
        const double dy = y - (bands.patchEnd + height) / 2.0;
        const double zone = 0.5 + 0.5 * std::cos(frequency * (dx * dx + dy * dy));
        const uint16_t v = Clamp12(std::lround(200.0 + zone * 3600.0));
        set(v, v, v);
    }
}

}  // namespace

int32_t SimChart::BlockOrigin(int32_t at, int32_t extent) {
    const int32_t origin = at & ~1;
    return origin + 1 < extent ? origin : std::max(origin - 2, 0);
}

RgbImage SimChart::RenderBlocks(int32_t width, int32_t height, uint32_t seed) {
    width = std::max(width, 2);
    height = std::max(height, 2);
    RgbImage img;
    img.width = width / 2;
    img.height = height / 2;
    img.samples.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
    uint16_t* out = img.samples.data();
    for (int32_t j = 0; j < img.height; ++j)
        for (int32_t i = 0; i < img.width; ++i, out += 3) Scene(2 * i, 2 * j, width, height, seed, out);
    return img;
}

RgbImage SimChart::Render(int32_t width, int32_t height, uint32_t seed) {
    width = std::max(width, 2);
    height = std::max(height, 2);
    const RgbImage blocks = RenderBlocks(width, height, seed);
    RgbImage img;
    img.width = width;
    img.height = height;
    img.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t j = BlockOrigin(y, height) / 2;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t i = BlockOrigin(x, width) / 2;
            for (int32_t c = 0; c < 3; ++c) Put(img, x, y, c, blocks.At(i, j, c));
        }
    }
    return img;
}

GreyPatch SimChart::Grey(int32_t width, int32_t height, int32_t index) {
    width = std::max(width, 2);
    height = std::max(height, 2);
    const Bands bands = BandsOf(height);
    index = std::clamp(index, 0, kGreyPatches - 1);
    GreyPatch patch;
    patch.left = patch.top = INT32_MAX;
    patch.right = patch.bottom = -1;
    for (int32_t x = 0; x < width; ++x) {
        if (static_cast<int64_t>(BlockOrigin(x, width)) * kGreyPatches / width != index) continue;
        patch.left = std::min(patch.left, x);
        patch.right = x;
    }
    for (int32_t y = 0; y < height; ++y) {
        const int32_t origin = BlockOrigin(y, height);
        if (origin < bands.greyStart || origin >= bands.patchEnd) continue;
        patch.top = std::min(patch.top, y);
        patch.bottom = y;
    }
    for (int c = 0; c < 3; ++c) patch.rgb[c] = kGreys[index][c];
    return patch;
}

namespace {

// Box averages by an integer factor of a width x height image whose samples `at` gives.
template <class At>
RgbImage ReduceOf(int32_t width, int32_t height, int32_t factor, const At& at) {
    factor = std::max(factor, 1);
    RgbImage out;
    out.width = std::max(width / factor, 1);
    out.height = std::max(height / factor, 1);
    out.samples.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3, 0);
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            for (int32_t c = 0; c < 3; ++c) {
                int64_t sum = 0;
                int64_t n = 0;
                for (int32_t j = 0; j < factor && y * factor + j < height; ++j) {
                    for (int32_t i = 0; i < factor && x * factor + i < width; ++i) {
                        sum += at(x * factor + i, y * factor + j, c);
                        ++n;
                    }
                }
                Put(out, x, y, c, static_cast<uint16_t>(n ? (sum + n / 2) / n : 0));
            }
        }
    }
    return out;
}

}  // namespace

RgbImage SimChart::Reduce(const RgbImage& image, int32_t factor) {
    return ReduceOf(image.width, image.height, factor,
                    [&image](int32_t x, int32_t y, int32_t c) { return image.At(x, y, c); });
}

RgbImage SimChart::ReduceBlocks(const RgbImage& blocks, int32_t width, int32_t height, int32_t factor) {
    return ReduceOf(width, height, factor, [&](int32_t x, int32_t y, int32_t c) {
        return blocks.At(BlockOrigin(x, width) / 2, BlockOrigin(y, height) / 2, c);
    });
}

}  // namespace simraw
