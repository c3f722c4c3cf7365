#pragma once
// What the strip-by-strip develop models have in common: the output formats, the stage modes and
// set-up of the V21 and V30 renders, the strip plan, each strip's raster rectangle and the loop
// that delivers the strips, table lookups, the planes of a band, and the stage models a strip sets
// up for sharpening, colour and writing. Only the reference models use it: they stay apart from
// the product's code.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/raw_image/RefModels.h"

namespace refmodels::common {

// Entries of a balance or tone table.
inline constexpr int32_t kTableEntries = 4096;

struct Format {
    int32_t bytes;  // per sample
    int32_t channels;
};

// Output types 0 to lastType; type 1 has no format.
bool FormatOf(int32_t type, int32_t lastType, Format& format);

bool RightAngle(int32_t rotation);

// floor(log2(value)), 0 for values below 2.
int32_t Log2(int64_t value);

// What each stage of the V21 and V30 renders does for an output type.
struct StageModes {
    bool passThrough = false;
    int32_t interpolation = 0;
    int32_t colour = 2;
    int32_t colourFlag = 1;
    bool balance = true;
    int32_t ramp = 2;  // 0 all planes, 1 the second only, 2 none
};

// The format and stage modes of a V21 or V30 render of an output type (a mosaic's raw types are
// written as colour), turned by `rotation`: 0, or the status that stops the render.
uint32_t StageSetup(int32_t type, bool mosaic, int32_t option, int32_t rotation, Format& format, StageModes& modes);

// ---- strips ----

struct Window {
    int32_t x, y, width, height;
    int32_t subSample;
    int32_t pad;
    int32_t Rows() const { return height / subSample * subSample; }
    int32_t Columns() const { return width / subSample * subSample; }
};

template <class Params>
Window WindowOf(const Params& p) {
    return {p.windowX, p.windowY, p.windowWidth, p.windowHeight, p.subSample, p.pad};
}

// The window cut into strips along rows (upright) or columns (turned by 90 or 270 degrees): the
// delivered strips' sizes in order of the window, and the size every strip but the last has.
struct StripPlan {
    Window window{};
    bool upright = true;
    int32_t size = 0;
    std::vector<int32_t> strips;
};

uint32_t PlanStrips(const Window& window, uint32_t bufferBytes, int32_t rotation, const Format& format,
                    StripPlan& plan);

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The raster rectangle strip `index` reads: its part of the window with the margins around it.
Rect StripRect(const StripPlan& plan, size_t index, int32_t rowMargin, int32_t columnMargin);

// The strip rectangle of the raster: rows outside it are 0, columns take the neighbouring bytes.
Plane CopyStrip(const V21Raster& raster, const Rect& rect);
Plane CopyStrip(const V23Raster& raster, const Rect& rect);

Plane Rows(const Plane& plane, int32_t width, int32_t first, int32_t count);

// ---- tables ----

// table[index], the index held to the first `length` entries.
int16_t Lookup(const std::vector<uint16_t>& table, int64_t index, int64_t length);
// The first `count` samples of the plane (at most all) through the table; a missing table throws.
void MapPlane(Plane& plane, const std::vector<uint16_t>& table, size_t count);
// Output ramp mode 0 maps all three planes, 1 the second only, 2 none.
void RampPlanes(int32_t mode, const std::vector<uint16_t>& ramp, Plane& plane1, Plane& plane2, Plane& plane3,
                size_t count);
// The 4096-entry output ramp of a scale, none for ramp mode 2; 0x6603 when the scale is 0.
uint32_t OutputRamp(int32_t mode, float scale, std::vector<uint16_t>& ramp);

// Ramps of `entries` entries up to the top tone level (levels - 1) that lift each neutral value,
// after `map`, to the largest; 0x6F14 when a neutral value or what it maps to is 0.
uint32_t NeutralRamps(const std::array<uint16_t, 3>& neutral, const std::function<int64_t(int64_t)>& map,
                      int32_t entries, int32_t levels, std::array<std::vector<uint16_t>, 3>& tables);

// What a V21 or V30 render settles before its strips, in the order its faults are found: format
// and stage modes, strip plan, balance tables (from `balance`, for the types that balance) and
// output ramp.
struct RenderSetup {
    Format format{};
    StageModes modes;
    StripPlan plan;
    std::array<std::vector<uint16_t>, 3> balance;
    std::vector<uint16_t> ramp;
};

using BalanceBuilder = std::function<uint32_t(std::array<std::vector<uint16_t>, 3>& tables)>;

template <class Params>
uint32_t SetUpRender(const Params& p, uint32_t bufferBytes, int32_t rotation, const BalanceBuilder& balance,
                     RenderSetup& setup) {
    const int32_t type = p.outputType;
    if (const uint32_t status = StageSetup(type, p.mosaic, p.developOption, rotation, setup.format, setup.modes))
        return status;
    if (const uint32_t status = PlanStrips(WindowOf(p), bufferBytes, rotation, setup.format, setup.plan)) return status;
    if (setup.modes.balance) {
        if (const uint32_t status = balance(setup.balance)) return status;
    }
    return OutputRamp(setup.modes.ramp, p.outputScale, setup.ramp);
}

// Each mosaic sample through its colour's table (colour 2, green, colour 3), the index held to
// `length` entries: colour 2 at (even, odd), green where row + column is even, colour 3 at (odd, even).
void BalanceMosaic(Plane& strip, int32_t width, int32_t rows, const std::array<std::vector<uint16_t>, 3>& tables,
                   int64_t length);

// ---- planes ----

// The band of `rows` rows from `firstRow` on of a strip `width` wide, as the mosaic stage takes it;
// outColumns and outRows are the size it is written at.
struct Band {
    const Plane& strip;
    int32_t firstRow;
    int32_t width;
    int32_t rows;
    int32_t subSample;
    bool passThrough;
    bool mosaic;
    int32_t outColumns;
    int32_t outRows;
};

// The planes of a band that needs no interpolation: the raw band sub-sampled or as it is, a grey
// band at full size or decimated, a reduced mosaic. False, with nothing set, for a full-size
// mosaic the caller interpolates.
bool SplitBand(const Band& band, Colours& out, int32_t& planeWidth);
// SplitBand, or for a full-size mosaic interpolator B (a flat threshold given) or A.
uint32_t BandPlanes(const Band& band, int32_t interpolation, uint16_t flatThreshold, Colours& out, int32_t& planeWidth);

SharpenModel SharpenOf(int32_t width, int32_t height, int32_t mode, const std::array<int16_t, 28>& preset,
                       int32_t divisor, const std::array<int32_t, 5>& coring);

struct ColourTables {
    const std::array<int32_t, 18>& matrixA;
    const std::array<int32_t, 18>& matrixB;
    const std::vector<uint16_t>& channel;
    const std::vector<uint16_t>& output;
};

// The colour stage of planes `planeWidth` wide whose middle `columns` samples a row are written.
ColourModel ColourOf(int32_t mode, int32_t colorPlanes, const ColourTables& tables, int32_t columns, int32_t rows,
                     int32_t planeWidth);

// The writer of planes `planeWidth` wide whose middle `columns` samples a row are written.
WriterModel WriterOf(int32_t type, const Format& format, int32_t rotation, int32_t pad, int32_t columns, int32_t rows,
                     int32_t planeWidth);

// Where a strip's written samples lie in its planes: `columns` a row in the middle of rows
// `planeWidth` wide, `rows` rows from `firstRow` on.
struct StripShape {
    int32_t planeWidth = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t firstRow = 0;
};

struct Output {
    int32_t type;
    Format format;
    int32_t rotation;
    int32_t pad;
    uint8_t padFill;  // what the caller's buffer holds where pad bytes go
};

// Makes the planes of the strip with that index in the plan; a status other than 0 ends the render.
using StripRender = std::function<uint32_t(size_t index, Colours& planes, StripShape& shape)>;

// Renders the plan's window as one strip (the render sees `plan` as one strip while it runs) and
// hands it out as the plan's strips in the order they are delivered (turned by 180 or 270
// degrees, the last first): every strip is exactly its part of the whole window.
DevelopResult DeliverStrips(StripPlan& plan, const Output& output, const StripRender& render);

}  // namespace refmodels::common
