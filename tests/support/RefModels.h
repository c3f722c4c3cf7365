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

}  // namespace refmodels
