#include "sim/rawgen/SynthMosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sim/rawgen/MosaicPattern.h"
#include "sim/rawgen/Pcg32.h"

namespace rawgen {

namespace {

struct Rgb {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
};

struct Box {
    uint32_t x0 = 0;
    uint32_t y0 = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

const std::vector<SceneTile> kEveryTile = {SceneTile::kFlatPatches, SceneTile::kEdges,      SceneTile::kZonePlate,
                                           SceneTile::kGreyRamp,    SceneTile::kHighlights, SceneTile::kChromaSpikes};

class ScenePainter {
public:
    ScenePainter(const SceneSpec& recipe, uint64_t seed, Mosaic& mosaic)
        : recipe_(recipe), random_(seed), mosaic_(mosaic), maximum_((1 << recipe.bits) - 1)
    {
    }

    void PaintTruth()
    {
        const std::vector<SceneTile>& tiles = recipe_.tiles.empty() ? kEveryTile : recipe_.tiles;
        auto columns = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(tiles.size()))));
        const auto rows = static_cast<uint32_t>((tiles.size() + columns - 1) / columns);
        for (size_t i = 0; i < tiles.size(); ++i) {
            const auto col = static_cast<uint32_t>(i % columns);
            const auto row = static_cast<uint32_t>(i / columns);
            Box box;
            box.x0 = recipe_.width * col / columns;
            box.y0 = recipe_.height * row / rows;
            box.width = recipe_.width * (col + 1) / columns - box.x0;
            box.height = recipe_.height * (row + 1) / rows - box.y0;
            // The last row of tiles stretches over columns it does not fill.
            if (i + 1 == tiles.size()) box.width = recipe_.width - box.x0;
            Paint(tiles[i], box);
        }
    }

    void SampleMosaic()
    {
        for (uint32_t y = 0; y < recipe_.height; ++y) {
            for (uint32_t x = 0; x < recipe_.width; ++x) {
                const size_t at = static_cast<size_t>(y) * recipe_.width + x;
                const int32_t truth = mosaic_.truthRgb[3 * at + SiteChannel(x, y)];
                mosaic_.samples[at] = static_cast<int16_t>(std::clamp(truth + Noise(), 0, maximum_));
            }
        }
    }

    void ApplyFaults()
    {
        for (const ColumnDefect& defect : recipe_.defects) {
            const uint32_t last = defect.kind == ColumnDefect::Kind::kPaired ? defect.column + 1 : defect.column;
            for (uint32_t column = defect.column; column <= last && column < recipe_.width; ++column) {
                for (uint32_t y = 0; y < recipe_.height; ++y) {
                    int16_t& sample = mosaic_.samples[static_cast<size_t>(y) * recipe_.width + column];
                    const int32_t value =
                        defect.kind == ColumnDefect::Kind::kOffset ? sample + defect.value : defect.value;
                    sample = static_cast<int16_t>(std::clamp(value, -32768, 32767));
                }
            }
        }
        for (const SampleRun& run : recipe_.runs) {
            if (run.row >= recipe_.height) continue;
            for (uint32_t x = run.column; x < run.column + run.length && x < recipe_.width; ++x)
                mosaic_.samples[static_cast<size_t>(run.row) * recipe_.width + x] = static_cast<int16_t>(run.value);
        }
    }

private:
    static uint32_t SiteChannel(uint32_t x, uint32_t y)
    {
        if (((x + y) & 1) == 0) return 1;
        return (y & 1) ? 2 : 0;
    }

    int32_t Noise()
    {
        if (recipe_.noise == 0) return 0;
        const uint32_t span = 2 * recipe_.noise + 1;
        return (static_cast<int32_t>(random_.Below(span)) + static_cast<int32_t>(random_.Below(span))) / 2 -
               static_cast<int32_t>(recipe_.noise);
    }

    Rgb RandomColour(int32_t low, int32_t high)
    {
        return {random_.Between(low, high), random_.Between(low, high), random_.Between(low, high)};
    }

    void Set(uint32_t x, uint32_t y, const Rgb& colour)
    {
        const size_t at = 3 * (static_cast<size_t>(y) * recipe_.width + x);
        mosaic_.truthRgb[at] = static_cast<uint16_t>(std::clamp(colour.r, 0, maximum_));
        mosaic_.truthRgb[at + 1] = static_cast<uint16_t>(std::clamp(colour.g, 0, maximum_));
        mosaic_.truthRgb[at + 2] = static_cast<uint16_t>(std::clamp(colour.b, 0, maximum_));
    }

    template <class ColourAt>
    void Fill(const Box& box, ColourAt colourAt)
    {
        for (uint32_t y = 0; y < box.height; ++y) {
            for (uint32_t x = 0; x < box.width; ++x) Set(box.x0 + x, box.y0 + y, colourAt(x, y));
        }
    }

    void Paint(SceneTile tile, const Box& box)
    {
        switch (tile) {
        case SceneTile::kFlatPatches:
            PaintPatches(box);
            break;
        case SceneTile::kEdges:
            PaintEdges(box);
            break;
        case SceneTile::kZonePlate:
            PaintZonePlate(box);
            break;
        case SceneTile::kGreyRamp:
            PaintRamp(box);
            break;
        case SceneTile::kHighlights:
            PaintHighlights(box);
            break;
        case SceneTile::kChromaSpikes:
            PaintSpikes(box);
            break;
        }
    }

    void PaintPatches(const Box& box)
    {
        const uint32_t size = std::max<uint32_t>(4, std::min(box.width, box.height) / 3);
        const uint32_t across = (box.width + size - 1) / size;
        const uint32_t down = (box.height + size - 1) / size;
        std::vector<Rgb> colours;
        for (uint32_t i = 0; i < across * down; ++i) colours.push_back(RandomColour(maximum_ / 16, maximum_ * 3 / 4));
        Fill(box, [&](uint32_t x, uint32_t y) { return colours[(y / size) * across + x / size]; });
    }

    void PaintEdges(const Box& box)
    {
        const Rgb dark = RandomColour(maximum_ / 20, maximum_ / 4);
        const Rgb light = RandomColour(maximum_ / 2, maximum_ * 7 / 8);
        const uint32_t orientation = random_.Below(4);
        const auto cx = static_cast<int32_t>(box.width / 2) + random_.Between(-2, 2);
        const auto cy = static_cast<int32_t>(box.height / 2) + random_.Between(-2, 2);
        Fill(box, [&](uint32_t ux, uint32_t uy) {
            const auto x = static_cast<int32_t>(ux) - cx;
            const auto y = static_cast<int32_t>(uy) - cy;
            const int32_t side = orientation == 0 ? y : orientation == 1 ? x : orientation == 2 ? x + y : x - y;
            // A second, perpendicular edge gives corners as well.
            const int32_t cross = orientation == 0 ? x - cx / 2 : orientation == 1 ? y - cy / 2 : x - y;
            return (side >= 0) != (orientation < 2 && cross >= 0) ? light : dark;
        });
    }

    // MosaicPattern's ripple around the tile's centre, over a grey level.
    void PaintZonePlate(const Box& box)
    {
        const int32_t low = maximum_ / 8 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(maximum_ / 8)));
        const int32_t span = maximum_ / 2;
        Fill(box, [&](uint32_t ux, uint32_t uy) {
            const auto x =
                static_cast<uint32_t>(std::abs(static_cast<int32_t>(ux) - static_cast<int32_t>(box.width / 2)));
            const auto y =
                static_cast<uint32_t>(std::abs(static_cast<int32_t>(uy) - static_cast<int32_t>(box.height / 2)));
            const int32_t grey = low + span * static_cast<int32_t>(ZonePlateRipple(x, y)) / 508;
            return Rgb{grey, grey, grey};
        });
    }

    void PaintRamp(const Box& box)
    {
        const uint32_t steps = box.width > 1 ? box.width - 1 : 1;
        Fill(box, [&](uint32_t x, uint32_t) {
            const auto grey = static_cast<int32_t>(static_cast<int64_t>(maximum_) * x / steps);
            return Rgb{grey, grey, grey};
        });
    }

    void PaintHighlights(const Box& box)
    {
        const Rgb ground = RandomColour(maximum_ / 4, maximum_ / 2);
        struct Disc {
            int32_t x, y, radius;
        };
        std::vector<Disc> discs;
        for (uint32_t i = 0, n = 1 + random_.Below(3); i < n; ++i) {
            discs.push_back({static_cast<int32_t>(random_.Below(box.width)),
                             static_cast<int32_t>(random_.Below(box.height)),
                             2 + static_cast<int32_t>(random_.Below(std::max<uint32_t>(1, box.width / 4)))});
        }
        Fill(box, [&](uint32_t ux, uint32_t uy) {
            for (const Disc& disc : discs) {
                const int32_t dx = static_cast<int32_t>(ux) - disc.x, dy = static_cast<int32_t>(uy) - disc.y;
                if (dx * dx + dy * dy <= disc.radius * disc.radius) return Rgb{maximum_ + 64, maximum_, maximum_ - 16};
            }
            return ground;
        });
    }

    void PaintSpikes(const Box& box)
    {
        const int32_t grey = maximum_ / 3;
        std::vector<uint8_t> spiked(static_cast<size_t>(box.width) * box.height);
        for (size_t i = 0, n = spiked.size() / 24 + 1; i < n; ++i)
            spiked[random_.Below(static_cast<uint32_t>(spiked.size()))] = static_cast<uint8_t>(1 + random_.Below(3));
        Fill(box, [&](uint32_t x, uint32_t y) {
            switch (spiked[static_cast<size_t>(y) * box.width + x]) {
            case 1:
                return Rgb{maximum_ * 7 / 8, grey, grey};
            case 2:
                return Rgb{grey, maximum_ * 7 / 8, grey};
            case 3:
                return Rgb{grey, grey, maximum_ * 7 / 8};
            default:
                return Rgb{grey, grey, grey};
            }
        });
    }

    const SceneSpec& recipe_;
    Pcg32 random_;
    Mosaic& mosaic_;
    const int32_t maximum_;
};

}  // namespace

Mosaic SynthMosaic::Make(const SceneSpec& recipe, uint64_t seed)
{
    Mosaic mosaic;
    mosaic.width = recipe.width;
    mosaic.height = recipe.height;
    mosaic.bits = std::clamp<uint32_t>(recipe.bits, 1, 15);
    mosaic.samples.assign(static_cast<size_t>(recipe.width) * recipe.height, 0);
    mosaic.truthRgb.assign(3 * static_cast<size_t>(recipe.width) * recipe.height, 0);
    SceneSpec bounded = recipe;
    bounded.bits = mosaic.bits;
    ScenePainter painter(bounded, seed, mosaic);
    painter.PaintTruth();
    painter.SampleMosaic();
    painter.ApplyFaults();
    return mosaic;
}

}  // namespace rawgen
