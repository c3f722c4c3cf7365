#pragma once
// The integer inner loops of the develop stages. The same source is compiled twice, for any
// x86-64 processor and with AVX2, into two tables of entry points; a stage takes the table it
// is given, or the best one this processor runs. Both tables give identical results.
//
// This header is also compiled into the AVX2 unit, so it holds only plain records and
// declarations: nothing here may become code that both units share.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

// Sigma noise filter: the filtered value of every sample in rows [firstRow, endRow) and columns
// [firstColumn, endColumn) of the strip, computed from the strip as it is, written to the same
// place in `results` (which has the strip's row length).
struct NoiseRowsJob {
    const int16_t* strip;
    int16_t* results;
    int32_t width;
    int32_t firstRow;
    int32_t endRow;
    int32_t firstColumn;
    int32_t endColumn;
    const uint16_t* colour2Table;
    const uint16_t* greenTable;
    const uint16_t* colour3Table;
    int32_t lastIndex;  // table length - 1
};

// Sharpening detail of rows [firstRow, endRow) of a plane of width x height samples: 0 on the two
// outer rows and columns of every side, the kernel sum of `variant` (1 to 6) elsewhere.
struct SharpenDetailJob {
    const int16_t* plane;
    int16_t* detail;
    int32_t width;
    int32_t height;
    int32_t firstRow;
    int32_t endRow;
    int32_t variant;
    int32_t centre;
    int32_t nearRing;
    int32_t farRing;
    int32_t diagonal;
    int32_t knight;
    int32_t corner;
    int32_t divisor;  // never 0
    int32_t shift;
};

// Cored detail added to samples [first, end) of the planes: mode 0 to all three planes (negative
// sums become 0), mode 2 to the second plane only, within 0..maximum.
struct SharpenAddJob {
    int16_t* plane1;
    int16_t* plane2;
    int16_t* plane3;
    const int16_t* detail;
    const int16_t* coring;  // 4096 entries; detail d uses entry d + 2048
    size_t first;
    size_t end;
    int32_t mode;
    int32_t maximum;
};

// Green prediction at the colour sites of one mosaic row: columns 2 to width - 4 of odd rows,
// 3 to width - 3 of even rows, stepping by 2. The mosaic rows are read, the work row written.
struct GreenRowJob {
    const int16_t* up2;
    const int16_t* up1;
    const int16_t* row;
    const int16_t* down1;
    const int16_t* down2;
    int16_t* work;
    uint8_t* flat;  // 1 at the sites found flat, 0 at the other columns visited (interpolator B)
    int32_t width;
    int32_t oddRow;
    int32_t threshold;
};

// Interpolator B's smoothing of one band row, written to `out`: every green site in columns 1 to
// width - 2 whose four neighbours hold two or more flat flags becomes the rounded mean of their
// greens; every other sample is copied from the work row.
struct SmoothRowJob {
    const int16_t* workUp;
    const int16_t* work;
    const int16_t* workDown;
    const uint8_t* flatUp;
    const uint8_t* flat;
    const uint8_t* flatDown;
    int16_t* out;
    int32_t width;
    int32_t oddRow;
};

// Colour differences of one mosaic row (sample minus predicted green at the colour sites),
// filled in along the row.
struct DifferenceRowJob {
    const int16_t* mosaic;
    const int16_t* work;
    int16_t* out;
    int32_t width;
    int32_t oddRow;
};

// out = (above + below) >> 1 over one row.
struct VerticalFillJob {
    const int16_t* above;
    const int16_t* below;
    int16_t* out;
    int32_t width;
};

// Final colours of one output row in mode 1: colour 2 and colour 3 = green + difference, then
// every negative sample of the three (green included) becomes 0.
struct ColourOutputJob {
    int16_t* green;
    int16_t* colour2;
    int16_t* colour3;
    int32_t width;
};

// Samples [first, end) of three planes, transformed in place (transform 1 or any other value
// for the second form); the back transform clamps to 0..maximum.
struct ChromaSamplesJob {
    int16_t* plane1;
    int16_t* plane2;
    int16_t* plane3;
    size_t first;
    size_t end;
    int32_t transform;
    int32_t maximum;
};

// A minimum or maximum over a square window, written for rows [firstRow, endRow) and columns
// [firstColumn, endColumn) of `destination`; the window lies inside `source`.
struct ExtremumRowsJob {
    const int16_t* source;
    int16_t* destination;
    int32_t width;
    int32_t firstRow;
    int32_t endRow;
    int32_t firstColumn;
    int32_t endColumn;
};

// Structure weights of rows [firstRow, endRow) of a plane of width x rows samples: the sum of the
// three sources' edge terms (saturated at 0xFFFF) on rows and columns 5 to n - 6, 0 elsewhere;
// then, when `scale` is set, (weight x factor) >> 16 within 0..0xFFFF.
struct ChromaWeightJob {
    const int16_t* luma;
    const int16_t* chroma1;
    const int16_t* chroma2;
    uint16_t* weights;
    int32_t width;
    int32_t rows;
    int32_t firstRow;
    int32_t endRow;
    int32_t scale;
    int64_t factor;
};

// Averages along the eight rays for rows [firstRow, endRow) and columns [firstColumn, endColumn).
struct ChromaRaysJob {
    const int16_t* chroma1;
    const int16_t* chroma2;
    const uint16_t* weights;
    int16_t* plane2;
    int16_t* plane3;
    int32_t width;
    int32_t firstRow;
    int32_t endRow;
    int32_t firstColumn;
    int32_t endColumn;
};

struct StageKernelTable {
    const char* name;
    // (sum + count / 2) / count, truncated toward zero, through the reciprocal table; exact for
    // counts 1 to 33 and |sum| below 2^21.
    int32_t (*roundedMean)(int32_t sum, int32_t count);
    void (*noiseRows)(const NoiseRowsJob& job);
    void (*sharpenDetailRows)(const SharpenDetailJob& job);
    void (*sharpenAddSamples)(const SharpenAddJob& job);
    void (*predictGreenRowA)(const GreenRowJob& job);
    void (*predictGreenRowB)(const GreenRowJob& job);
    void (*smoothGreenRowB)(const SmoothRowJob& job);
    void (*colourDifferenceRow)(const DifferenceRowJob& job);
    void (*verticalFillRow)(const VerticalFillJob& job);
    void (*colourOutputRow)(const ColourOutputJob& job);
    void (*chromaForward)(const ChromaSamplesJob& job);
    void (*chromaBack)(const ChromaSamplesJob& job);
    void (*minimum3x3Rows)(const ExtremumRowsJob& job);
    void (*maximum5x5Rows)(const ExtremumRowsJob& job);
    void (*chromaWeightRows)(const ChromaWeightJob& job);
    void (*chromaRayRows)(const ChromaRaysJob& job);
};

extern const StageKernelTable kPlainStageKernels;
extern const StageKernelTable kAvx2StageKernels;

// The AVX2 table when this processor has AVX2, else the plain one; chosen once.
const StageKernelTable& BestStageKernels();
// Every table this processor can run, the plain one first.
size_t RunnableStageKernelCount();
const StageKernelTable& RunnableStageKernels(size_t index);

}  // namespace TethrixSdk
