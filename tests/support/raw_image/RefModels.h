#pragma once
// Slow whole-plane reference models of the develop stages, for differential tests. They share no
// code with the stages: every value is computed in 64-bit integers straight from the stage's
// arithmetic, and every value is checked to fit the width the stage stores it in, so that an
// overflow in the stage cannot agree with the model silently (RefOverflow is thrown instead).
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace refmodels {

// Statuses the models answer, as the develop gives them.
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kBadType = 0x4113;
inline constexpr uint32_t kBadAngle = 0x4308;
inline constexpr uint32_t kNoStrip = 0x6F04;

struct RefOverflow : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Plane = std::vector<int16_t>;

// ---- sharpening ----

struct SharpenModel {
    int32_t width = 0;
    int32_t height = 0;
    int32_t mode = 0;
    std::array<int16_t, 28> preset{};
    int32_t divisor = 0;
    int32_t gain = 0, start = 0, knee = 0, limit = 0, end = 0;
    int32_t maximum = 4095;
};

std::vector<int16_t> RefCoringTable(int32_t gain, int32_t start, int32_t knee, int32_t limit, int32_t end);
int32_t RefKernelVariant(const std::array<int16_t, 28>& preset, int32_t divisor);
// The detail plane before coring (0 on the two outer rows and columns).
std::vector<int64_t> RefSharpenDetail(const SharpenModel& model, const Plane& plane2, int32_t variant);
// Returns the status; the planes change only on success.
uint32_t RefSharpen(const SharpenModel& model, Plane& plane1, Plane& plane2, Plane& plane3);

// ---- sigma noise filter ----

// Tables of equal length; an empty set of tables leaves the strip as it is.
uint32_t RefSigmaNoise(Plane& strip, int32_t width, int32_t height, const std::vector<uint16_t>& colour2Table,
                       const std::vector<uint16_t>& greenTable, const std::vector<uint16_t>& colour3Table);

// ---- mosaic interpolation ----

// A band of `rows` rows starting at row `bandRow` (at least 3) of a raster of `width` columns;
// the raster holds the 3 rows above and below the band.
struct BandModel {
    const std::vector<int16_t>* raster = nullptr;
    int32_t bandRow = 3;
    int32_t rows = 0;
    int32_t width = 0;
    int32_t mode = 1;
};

struct Colours {
    Plane green;
    Plane colour2;
    Plane colour3;
};

uint32_t RefInterpolateA(const BandModel& band, Colours& out);
uint32_t RefInterpolateB(const BandModel& band, int32_t flatThreshold, Colours& out);

class RefInterpolateC {
public:
    RefInterpolateC(int32_t horizontalThreshold, int32_t verticalThreshold);
    uint32_t Band(const BandModel& band, Colours& out);
    const std::vector<int64_t>& Trends() const { return trends_; }

private:
    int32_t horizontal_;
    int32_t vertical_;
    std::vector<int64_t> trends_;
};

// ---- chroma filter ----

struct ChromaModel {
    int32_t weightScale = 64;
    int32_t transform = 0;
};

uint32_t RefChromaFilter(const ChromaModel& model, Plane& plane1, Plane& plane2, Plane& plane3, int32_t width,
                         int32_t rows);

// ---- tables and tone curves ----

// entry i = min(maximum, trunc(scale x i x maximum / (length - 1) + 0.5)); one entry holds 0.
std::vector<uint16_t> RefRamp(int32_t length, int32_t maximum, double scale);
// The film response through B, A, D and E (points: input low 16 bits, output high 16 bits).
std::vector<uint16_t> RefFilmCurve(int32_t length, int32_t maximum, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
std::vector<uint16_t> RefGammaCurve(int32_t mode, int32_t length, int32_t requested, int32_t& built);
// entry i = floor(maximum x (i / (length - 1))^(1 / gamma) + 0.5).
std::vector<uint16_t> RefGammaTable(int32_t length, int32_t maximum, double gamma);

// ---- output formats ----

struct WriterModel {
    int32_t type = 4;
    int32_t bytesPerSample = 1;
    int32_t channels = 3;
    int32_t rotation = 0;
    int32_t pad = 0;
    int32_t columns = 0;  // of the strip, before turning
    int32_t rows = 0;
    int32_t left = 0;  // plane samples before and after the written ones in each row
    int32_t right = 0;
};

// Bytes of the turned strip, pad bytes included.
size_t RefStripBytes(const WriterModel& model);
// Writes every pixel at its place in `out` (at least RefStripBytes long); pad bytes are left as
// they are. 0, 0x4113 for a type without a format, 0x4308 for another rotation.
uint32_t RefWriteStrip(const WriterModel& model, const Plane& plane1, const Plane& plane2, const Plane& plane3,
                       const Plane* plane4, std::vector<uint8_t>& out);

// ---- raw 8-bit unpacking ----

// One table per colour (colour 2, green, colour 3) with its row step.
struct DriftTables {
    std::array<std::array<int64_t, 256>, 3> entries{};
    std::array<int64_t, 3> rowStep{};
};

DriftTables RefBalanceTables(const std::array<uint16_t, 256>& compand, int32_t level, int32_t rows,
                             const std::array<uint16_t, 3>& neutral);
DriftTables RefGreyTables(const std::array<uint16_t, 256>& compand, int32_t level, int32_t rows);
// The table value of a code on an absolute raster row.
int64_t RefTableValue(const DriftTables& tables, int32_t colour, uint8_t code, int64_t row);
// `rows` rows of `rowLength` codes from raster row firstRow (even) on.
Plane RefUnpackRows(const DriftTables& tables, const std::vector<uint8_t>& codes, int32_t rowLength, int32_t firstRow,
                    int32_t rows, bool mosaic);
std::array<double, 3> RefMeanCfaRect(const Plane& samples, int32_t rowLength, int32_t rows, int32_t first,
                                     int32_t columns);

// ---- sensor corrections ----

struct ShadingModel {
    std::array<int64_t, 5> colour2{0, 0, 0, 0, 0x100000};
    std::array<int64_t, 5> colour3{0, 0, 0, 0, 0x100000};
    int32_t maximum = 4095;
};

// Rows of rowLength samples whose first sample is raster (x, y).
void RefShadeMosaic(const ShadingModel& model, Plane& samples, int32_t rowLength, int32_t x, int32_t y, int32_t rows);

struct FlatFieldModel {
    std::vector<uint8_t> file;  // the whole calibration file
    int32_t maximum = 4095;
};

// The gain a correction reads at a buffer offset (128 outside what the file gives).
uint8_t RefFlatFieldGain(const FlatFieldModel& model, int64_t offset);
void RefFlatFieldRows(const FlatFieldModel& model, Plane& samples, int32_t rowLength, int32_t x, int32_t y,
                      int32_t rows, bool mosaic);

// ---- reduced mosaics ----

void RefQuadSplit(const Plane& band, int32_t width, int32_t rows, int32_t step, Colours& out);
Plane RefDecimate(const Plane& band, int32_t width, int32_t rows, int32_t step);

// ---- colour conversion (modes 0 to 3 and above 5) ----

struct ColourModel {
    int32_t mode = 0;
    int32_t colorPlanes = 0;
    int32_t firstLimit = 0x7FFF;
    std::array<int32_t, 18> matrixA{};  // (numerator, denominator) pairs; denominators powers of two
    std::array<int32_t, 18> matrixB{};
    std::vector<uint16_t> channel;  // the same table for the three channels
    std::vector<uint16_t> output;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t left = 0;
    int32_t right = 0;
};

uint32_t RefColourConvert(const ColourModel& model, Plane& plane1, Plane& plane2, Plane& plane3);

// ---- the plain develop of family-0 files ----

struct DevelopRaster {
    std::vector<uint8_t> file;  // the whole file
    uint32_t lead = 0;          // where the raster starts
    uint32_t width = 0;
    uint32_t height = 0;
};

struct DevelopParams {
    bool mosaic = true;
    int32_t sensorKind = 2;
    std::array<uint16_t, 256> compand{};
    int32_t level = 0;
    std::array<uint16_t, 3> whiteBalance{240, 240, 240};
    int32_t maxSample = 4095;
    ShadingModel shading;
    std::vector<uint8_t> calFile;  // sensor kind 2; empty: the file is missing
    std::array<int32_t, 18> colourA{};
    std::array<int32_t, 18> colourB{};
    std::vector<uint16_t> colourLimit;
    std::vector<uint16_t> outputTable;
    int32_t colourPath = 0;
    int32_t outputType = 4;
    int32_t subSample = 1;
    int32_t pad = 0;
    int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    uint8_t padFill = 0xAA;  // what the caller's buffer holds where pad bytes go
};

struct DevelopResult {
    uint32_t status = 0;
    std::vector<uint8_t> image;        // every strip, one after the other
    std::vector<uint32_t> stripBytes;  // in the order they are delivered
};

DevelopResult RefDevelopBase(const DevelopRaster& mosaic, const DevelopParams& params, uint32_t bufferBytes,
                             int32_t rotation);

// ---- the V21 develop ----

// The raster as a V21 render reads it: the file's bytes before the raw data, then the decoded
// samples; anything past them reads as 0.
struct V21Raster {
    std::vector<uint8_t> lead;
    std::vector<uint16_t> samples;  // width x height
    uint32_t width = 0;
    uint32_t height = 0;
};

struct V21Params {
    bool mosaic = true;
    std::vector<uint16_t> compand;       // the (exposure-scaled) gray response curve
    std::vector<int16_t> rowOffsets;     // empty: no offsets, and no precision scale
    std::vector<int16_t> columnOffsets;  // may be empty
    int32_t precisionScale = 8;
    int32_t gainBlockWidth = 0;
    int32_t gainBlockHeight = 0;
    std::vector<uint16_t> gains;                 // four maps of equal length; empty: none
    std::array<std::vector<uint16_t>, 3> noise;  // colour 2, green, colour 3; empty: no filter
    std::array<uint16_t, 3> whiteBalance{};
    bool linearise = true;       // neutral values through the compand table first
    uint16_t flatThreshold = 0;  // 0: interpolator A
    bool sharpen = false;
    std::array<int16_t, 28> sharpenPreset{};
    int32_t sharpenDivisor = 0;
    std::array<int32_t, 5> coring{};  // gain, start, knee, limit, end
    std::array<int32_t, 18> colourA{};
    std::array<int32_t, 18> colourB{};
    std::vector<uint16_t> toneTable;  // the channel tables; their count is the sample levels
    std::vector<uint16_t> outputTable;
    float outputScale = 0.0f;
    int32_t developOption = 0;
    int32_t outputType = 4;
    int32_t subSample = 1;
    int32_t pad = 0;
    int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    uint8_t padFill = 0xAA;
};

// Every strip of a V21 render with its own strip planner, each exactly its part of the window
// developed as one strip.
DevelopResult RefDevelopV21(const V21Raster& raster, const V21Params& params, uint32_t bufferBytes, int32_t rotation);

// ---- the family-2 develop (V23) ----

// The raster as a V23 render reads it: the file's bytes before the raw data, then the 16-bit codes
// (decoded when the file is compressed); anything past them reads as 0.
struct V23Raster {
    std::vector<uint8_t> lead;
    std::vector<uint16_t> samples;  // width x height
    uint32_t width = 0;
    uint32_t height = 0;
};

struct V23ToneModel {
    int32_t referenceOverride = 0;
    int32_t chromaOffset1 = 0;
    int32_t chromaOffset2 = 0;
    uint16_t blackPoint = 0;
    uint16_t referenceLevel = 2568;
    uint16_t whitePoint = 3612;
};

struct V23Params {
    bool variantB = false;  // model 13: interpolator C, balance tables from the tone table
    int32_t model = 18;
    std::vector<uint16_t> compand;      // the raw-output table
    std::vector<uint16_t> mosaicTone;   // applied to the mosaic; the source of B's balance tables
    std::vector<uint16_t> mosaicTone2;  // B's second table; its length is the output ramp's
    std::vector<uint16_t> encode;       // linear to the tone scale
    std::vector<uint16_t> decode;       // the tone scale back to linear
    std::vector<uint16_t> outputTone;   // the output tone table the composed curve ends in
    std::vector<uint16_t> colourOutput;
    V23ToneModel tone;
    int32_t balanceMode = 0;
    std::array<uint16_t, 3> whiteBalance{1000, 1000, 1000};
    std::array<std::vector<uint16_t>, 3> noise;  // empty: no noise filter
    uint16_t flatThreshold = 0;
    int32_t thresholdH = 640;
    int32_t thresholdV = 640;
    std::array<int16_t, 28> sharpenPreset{};
    int32_t sharpenDivisor = 0;  // 0: no sharpening
    std::array<int32_t, 5> coring{};
    std::array<int32_t, 18> colourA{};  // first denominators powers of two
    std::array<int32_t, 18> colourB{};
    int32_t outputType = 4;
    int32_t subSample = 1;
    int32_t pad = 0;
    int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    uint8_t padFill = 0xAA;
};

// The composed 4096-entry tone curve, the neutral's gains and the three balance tables (from the
// mosaic tone table or as ramps).
uint32_t RefComposeToneCurve(const V23Params& params, std::vector<uint16_t>& curve);
uint32_t RefNeutralGains(const V23Params& params, double gains[3]);
uint32_t RefBalanceTables(const V23Params& params, bool fromToneTable, std::array<std::vector<uint16_t>, 3>& tables);

// Every strip of a V23 render with its own strip planner, each exactly its part of the window
// developed as one strip (variant B's interpolator carries its trends down the whole window).
DevelopResult RefDevelopV23(const V23Raster& raster, const V23Params& params, uint32_t bufferBytes, int32_t rotation);

// The thumbnail of a raster of that size from its stored components (colour: three planes of
// `planeBytes` one after the other; grey: one), one pixel for every 8th (sensor kinds 0, 1) or
// 16th (kind 2) row and column.
DevelopResult RefDevelopThumbnail(const std::vector<uint8_t>& stored, uint32_t planeBytes, const DevelopParams& params,
                                  int32_t rasterWidth, int32_t rasterHeight, int32_t rotation);

// ---- the V30 develop ----

// One defective column as the file lists it.
struct V30Defect {
    uint8_t kind = 1;
    uint8_t level = 0;
    uint16_t column = 0;
};

struct V30Params {
    bool mosaic = true;
    std::vector<int32_t> linear;  // the 32-bit linear value of each stored sample
    int32_t linearLimit = 32760;
    std::vector<int32_t> rowOffsets;     // empty: no offsets, and no precision scale
    std::vector<int32_t> columnOffsets;  // may be empty
    int32_t precisionScale = 8;
    int32_t gainBlockWidth = 0;
    int32_t gainBlockHeight = 0;
    std::vector<uint16_t> gains;  // four maps of equal length; empty: none
    std::array<std::vector<uint16_t>, 3> noise;
    std::array<uint16_t, 3> whiteBalance{};
    int32_t balanceMax = 4095;
    std::vector<uint16_t> neutralCurve;  // what the neutral values are mapped through; empty: none
    uint16_t flatThreshold = 0;
    int32_t sharpenAmount = 0;  // the divisor; 0: no sharpening
    std::array<int16_t, 28> sharpenPreset{};
    std::array<int32_t, 5> coring{};
    bool chroma = false;  // settings present with a strength of 100
    int32_t chromaWeightScale = 64;
    int32_t chromaTransform = 0;
    bool defectsEnabled = false;
    int32_t defectLevelLimit = 0;
    std::array<int32_t, 5> defectLimits{};  // flat, smooth, detail, pair flat, pair detail
    std::vector<V30Defect> defects;
    std::array<int32_t, 18> colourA{};
    std::array<int32_t, 18> colourB{};
    std::vector<uint16_t> toneTable;
    std::vector<uint16_t> outputTable;
    float outputScale = 0.0f;
    int32_t developOption = 0;
    int32_t outputType = 4;
    int32_t subSample = 1;
    int32_t pad = 0;
    int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    uint8_t padFill = 0xAA;
};

// The defective columns of one strip (rows of `width` samples starting at raster column
// `firstColumn`) rebuilt in place, entry after entry.
void RefCorrectColumnDefects(Plane& strip, int32_t width, int32_t rows, int32_t firstColumn, bool mosaic,
                             const std::vector<V30Defect>& defects, int32_t levelLimit,
                             const std::array<int32_t, 5>& limits);

// Every strip of a V30 render with its own strip planner, each exactly its part of the window
// developed as one strip; the raster given as its decoded samples (`raster.lead` is not read: the
// window copy never leaves the raster).
DevelopResult RefDevelopV30(const V21Raster& raster, const V30Params& params, uint32_t bufferBytes, int32_t rotation);

}  // namespace refmodels
