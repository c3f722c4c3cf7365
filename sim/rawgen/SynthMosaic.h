#pragma once
// Seeded test scenes for the develop stages: a grid of tiles (flat patches, edges, zone plate,
// grey ramp, highlights, chroma spikes) rendered as a colour mosaic with noise, keeping the true
// colour of every pixel. Green sites have an even row + column sum, colour 2 (red) sits at
// (even row, odd column), colour 3 (blue) at (odd row, even column). Sensor faults can be laid
// over the mosaic: defective columns and runs of negative or zero samples.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawgen {

enum class SceneTile {
    kFlatPatches,   // noisy flat colour patches
    kEdges,         // horizontal, vertical and diagonal steps between two colours
    kZonePlate,     // the ripple of MosaicPattern over a grey level
    kGreyRamp,      // a horizontal grey ramp from black to white
    kHighlights,    // bright discs that reach the sensor's maximum
    kChromaSpikes,  // a grey field with single coloured pixels
};

struct ColumnDefect {
    enum class Kind {
        kStuck,   // every sample of the column holds `value`
        kOffset,  // `value` is added to every sample of the column
        kPaired,  // the column and the next one are both stuck at `value`
    };
    Kind kind = Kind::kStuck;
    uint32_t column = 0;
    int32_t value = 0;
};

// `length` samples of one row, from `column` on, set to `value` (0 or negative for the faults).
struct SampleRun {
    uint32_t row = 0;
    uint32_t column = 0;
    uint32_t length = 0;
    int32_t value = 0;
};

struct SceneSpec {
    uint32_t width = 64;
    uint32_t height = 48;
    uint32_t bits = 12;            // 8, 12 or 14
    std::vector<SceneTile> tiles;  // laid out row by row in a near-square grid; empty: all six
    uint32_t noise = 0;            // peak amplitude of the triangular noise added to each sample
    std::vector<ColumnDefect> defects;
    std::vector<SampleRun> runs;
};

struct Mosaic {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 0;
    std::vector<int16_t> samples;    // width x height, row after row
    std::vector<uint16_t> truthRgb;  // red, green, blue of every pixel, before noise and faults

    int16_t At(uint32_t x, uint32_t y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

class SynthMosaic {
public:
    static Mosaic Make(const SceneSpec& recipe, uint64_t seed);
};

}  // namespace rawgen
