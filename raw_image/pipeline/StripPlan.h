#pragma once
// How a render cuts its output window into strips, and the raster rectangle one strip reads.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

struct StripPlan {
    int32_t rowMargin = 0;
    int32_t columnMargin = 0;
    int32_t stripRows = 0;
    int32_t stripColumns = 0;
    int32_t stripCount = 0;
    int32_t lastStripRows = 0;
    int32_t lastStripColumns = 0;
};
static_assert(sizeof(StripPlan) == 28);
static_assert(offsetof(StripPlan, stripCount) == 16 && offsetof(StripPlan, lastStripColumns) == 24);

// Raster pixels; x and y may lie before the raster (a margin at its edge).
struct StripRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};
static_assert(sizeof(StripRect) == 8);

// Bytes of the buffers one strip needs (columns and rows with both margins).
struct StripBufferSizes {
    uint64_t rawStrip = 0;
    uint64_t wideStrip = 0;  // 16-bit samples
    uint64_t plane1 = 0;
    uint64_t plane2 = 0;
    uint64_t plane3 = 0;
};

// What a render does to each stage, by output type and data (the mode table of the pipeline).
struct StageModes {
    int32_t unpack = 0;         // also the calibration stage's mode
    int32_t passThrough = 0;    // the mosaic stage hands back the band
    int32_t interpolation = 0;  // the interpolator's output mode
    int32_t colour = 2;
    int32_t subSampled = 0;
    int32_t tone = 0;
};

}  // namespace TethrixSdk
