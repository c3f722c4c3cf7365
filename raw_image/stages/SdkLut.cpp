#include "raw_image/stages/SdkLut.h"

#include <algorithm>
#include <cmath>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

int16_t StoreSigned(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767)); }

}  // namespace

SdkStatus SdkLut::BuildRamp(std::span<uint16_t> table, uint16_t maximum, float scale)
{
    table_ = TableView<uint16_t>(table.data(), table.size());
    if (table.empty()) return sdk_status::kOk;
    if (table.size() == 1) {
        table[0] = 0;
        return sdk_status::kOk;
    }
    const double last = static_cast<double>(table.size() - 1);
    for (size_t i = 0; i < table.size(); ++i) {
        const double value = std::trunc((static_cast<double>(scale) * static_cast<double>(i)) * maximum / last + 0.5);
        table[i] = static_cast<uint16_t>(ClampDouble(value, 0.0, maximum));
    }
    return sdk_status::kOk;
}

SdkStatus SdkLut::ScaleRational(uint16_t* samples, size_t count, int64_t numerator, int64_t denominator,
                                int64_t multiplier, uint16_t maximum)
{
    if (samples == nullptr) return sdk_status::kMissingBuffer;
    const double k =
        static_cast<double>(numerator) * static_cast<double>(multiplier) / static_cast<double>(denominator);
    const double top = maximum != 0 ? maximum : 65535.0;
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<uint16_t>(ClampDouble(std::trunc(k * samples[i] + 0.5), 0.0, top));
    return sdk_status::kOk;
}

SdkStatus SdkLut::ScaleToWide(const uint16_t* samples, int32_t* outputs, size_t count, double factor, int32_t maximum)
{
    if (samples == nullptr || outputs == nullptr) return sdk_status::kMissingBuffer;
    for (size_t i = 0; i < count; ++i)
        outputs[i] = std::min(maximum, ClampToInt32(std::trunc(factor * samples[i] + 0.5)));
    return sdk_status::kOk;
}

SdkStatus SdkLut::ApplyTable(int16_t* plane, TableView<uint16_t> table) const
{
    if (Off()) return sdk_status::kOk;
    if (plane == nullptr || table.empty()) return sdk_status::kMissingBuffer;
    const int32_t last = table.Count() - 1;
    const uint16_t* entries = table.data();
    ForEachSampleRange(execution_, Samples(), [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            plane[i] = static_cast<int16_t>(entries[std::clamp<int32_t>(plane[i], 0, last)]);
    });
    return sdk_status::kOk;
}

SdkStatus SdkLut::ApplyToPlanes(int16_t* plane1, int16_t* plane2, int16_t* plane3) const
{
    if (mode_ == 0) {
        for (int16_t* plane : {plane3, plane1, plane2}) {
            if (const SdkStatus status = ApplyTable(plane, table_)) return status;
        }
        return sdk_status::kOk;
    }
    return mode_ == 1 ? ApplyTable(plane2, table_) : sdk_status::kOk;
}

SdkStatus SdkLut::ApplyTables3(int16_t* plane1, int16_t* plane2, int16_t* plane3, TableView<uint16_t> table1,
                               TableView<uint16_t> table2, TableView<uint16_t> table3) const
{
    if (mode_ == 0) {
        if (const SdkStatus status = ApplyTable(plane1, table1)) return status;
        if (const SdkStatus status = ApplyTable(plane2, table2)) return status;
        return ApplyTable(plane3, table3);
    }
    return mode_ == 1 ? ApplyTable(plane2, table2) : sdk_status::kOk;
}

SdkStatus SdkLut::ExpandToWide(const int16_t* plane, int32_t* out, int32_t limit) const
{
    if (Off()) return sdk_status::kOk;
    if (plane == nullptr || out == nullptr || wideTable_.empty()) return sdk_status::kMissingBuffer;
    const size_t count = Samples();
    for (size_t i = 0; i < count; ++i) {
        const auto sample = static_cast<uint16_t>(plane[i]);
        out[i] = sample >= wideTable_.size() ? limit : std::min(wideTable_[sample], limit);
    }
    return sdk_status::kOk;
}

SdkStatus SdkLut::ShiftLeft(int16_t* plane, int32_t bits) const
{
    if (Off()) return sdk_status::kOk;
    if (plane == nullptr) return sdk_status::kMissingBuffer;
    const size_t count = Samples();
    const int32_t shift = std::clamp(bits, 0, 16);
    for (size_t i = 0; i < count; ++i)
        plane[i] = static_cast<int16_t>(static_cast<uint32_t>(static_cast<uint16_t>(plane[i])) << shift);
    return sdk_status::kOk;
}

SdkStatus SdkLut::AddOffsets(int16_t* plane, TableView<int16_t> columnOffsets, TableView<int16_t> rowOffsets,
                             int32_t maximum, int32_t firstColumn, int32_t firstRow) const
{
    if (Off() || rowOffsets.empty()) return sdk_status::kOk;
    if (plane == nullptr) return sdk_status::kMissingBuffer;
    const bool columns = !columnOffsets.empty();
    for (int32_t r = 0; r < rows_; ++r) {
        const int32_t rowOffset = rowOffsets.Clamped(int64_t{firstRow} + r);
        int16_t* row = plane + static_cast<ptrdiff_t>(r) * width_;
        for (int32_t c = 0; c < width_; ++c) {
            const int32_t columnOffset = columns ? columnOffsets.Clamped(int64_t{firstColumn} + c) : 0;
            const int32_t sum = static_cast<int16_t>(row[c] + rowOffset + columnOffset);
            row[c] = static_cast<int16_t>(std::clamp(sum, 0, std::max(maximum, 0)));
        }
    }
    return sdk_status::kOk;
}

SdkStatus SdkLut::AddOffsetsWide(int32_t* plane, TableView<int32_t> columnOffsets, TableView<int32_t> rowOffsets,
                                 int32_t maximum, int32_t firstColumn, int32_t firstRow, int32_t gap) const
{
    if (Off() || rowOffsets.empty()) return sdk_status::kOk;
    if (plane == nullptr) return sdk_status::kMissingBuffer;
    const bool columns = !columnOffsets.empty();
    const int32_t used = std::clamp(width_ - gap, 0, static_cast<int32_t>(width_));
    for (int32_t r = 0; r < rows_; ++r) {
        const int64_t rowOffset = rowOffsets.Clamped(int64_t{firstRow} + r);
        int32_t* row = plane + static_cast<ptrdiff_t>(r) * width_;
        for (int32_t c = 0; c < used; ++c) {
            const int64_t columnOffset = columns ? columnOffsets.Clamped(int64_t{firstColumn} + c) : 0;
            const int64_t sum = int64_t{row[c]} + rowOffset + columnOffset;
            row[c] = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::max(maximum, 0)));
        }
    }
    return sdk_status::kOk;
}

namespace {

template <bool Signed>
SdkStatus MosaicTables(int16_t* plane, int32_t width, int32_t rows, TableView<uint16_t> p, TableView<uint16_t> q,
                       TableView<uint16_t> r)
{
    if (plane == nullptr || p.empty() || q.empty() || r.empty()) return sdk_status::kMissingBuffer;
    for (int32_t y = 0; y < rows; ++y) {
        int16_t* row = plane + static_cast<ptrdiff_t>(y) * width;
        const TableView<uint16_t>& evenTable = (y & 1) ? r : q;
        const TableView<uint16_t>& oddTable = (y & 1) ? q : p;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sample = Signed ? int32_t{row[x]} : int32_t{static_cast<uint16_t>(row[x])};
            row[x] = static_cast<int16_t>(((x & 1) ? oddTable : evenTable).Clamped(sample));
        }
    }
    return sdk_status::kOk;
}

}  // namespace

SdkStatus SdkLut::ApplyMosaicTables(int16_t* plane, TableView<uint16_t> p, TableView<uint16_t> q,
                                    TableView<uint16_t> r) const
{
    if (Off()) return sdk_status::kOk;
    return MosaicTables<true>(plane, width_, rows_, p, q, r);
}

SdkStatus SdkLut::ApplyMosaicTablesUnsigned(int16_t* plane, TableView<uint16_t> p, TableView<uint16_t> q,
                                            TableView<uint16_t> r) const
{
    if (Off()) return sdk_status::kOk;
    return MosaicTables<false>(plane, width_, rows_, p, q, r);
}

// Walks the plane in 2 x 2 cells: the gain index follows the blocks of the raster, one gain per
// block of each of the four maps (a quarter of the table each), clamped into the map.
template <class Sample, class Store>
SdkStatus SdkLut::WalkGainMap(const Sample* source, int16_t* destination, int32_t destinationStride,
                              int32_t firstColumn, int32_t firstRow, int32_t maximum, int32_t blockWidth,
                              int32_t blockHeight, int32_t mapWidth, int32_t shift, Store store) const
{
    if (blockWidth == 0 || blockHeight == 0) return sdk_status::kBadMode;
    const int64_t gainsPerRow = (int64_t{std::max(mapWidth, 0)} + blockWidth - 1) / blockWidth;
    const int64_t rounding = int64_t{1} << (shift + 6);
    const size_t mapLength = table_.size() / 4;
    const TableView<uint16_t> maps[4] = {TableView<uint16_t>(table_.data(), mapLength),
                                         TableView<uint16_t>(table_.data() + mapLength, mapLength),
                                         TableView<uint16_t>(table_.data() + 2 * mapLength, mapLength),
                                         TableView<uint16_t>(table_.data() + 3 * mapLength, mapLength)};
    auto apply = [&](int32_t y, int32_t x, const TableView<uint16_t>& map, int64_t index) {
        if (y >= rows_ || x >= width_) return;
        const int64_t gain = map.Clamped(index);
        const int64_t sample = source[static_cast<ptrdiff_t>(y) * width_ + x];
        const int64_t value = std::min<int64_t>((gain * sample + rounding) >> (shift + 7), maximum);
        store(destination[static_cast<ptrdiff_t>(y) * destinationStride + x], value);
    };
    for (int32_t y = 0; y < rows_; y += 2) {
        int64_t index = (int64_t{firstRow} + y) / blockHeight * gainsPerRow + firstColumn / blockWidth;
        int32_t phase = firstColumn % blockWidth;
        for (int32_t x = 0; x < width_; x += 2) {
            apply(y, x, maps[1], index);
            apply(y, x + 1, maps[0], index);
            apply(y + 1, x, maps[2], index);
            apply(y + 1, x + 1, maps[3], index);
            phase += 2;
            if (phase > blockWidth - 1) {
                phase = 0;
                ++index;
            }
        }
    }
    return sdk_status::kOk;
}

SdkStatus SdkLut::ApplyGainMap(int16_t* plane, int32_t firstColumn, int32_t firstRow, int32_t maximum,
                               int32_t blockWidth, int32_t blockHeight, int32_t mapWidth, int32_t unit) const
{
    if (Off()) return sdk_status::kOk;
    if (plane == nullptr) return sdk_status::kMissingBuffer;
    if (table_.size() < 4) {
        const size_t count = Samples();
        for (size_t i = 0; i < count; ++i)
            plane[i] = StoreSigned(std::min<int64_t>((int64_t{plane[i]} + 1) / 8, maximum));
        return sdk_status::kOk;
    }
    if (blockWidth == 0 || blockHeight == 0) return sdk_status::kBadMode;
    int32_t shift = 0;
    if (!HighestBitIndex(unit, shift)) return sdk_status::kFileCorrupt;
    return WalkGainMap(plane, plane, width_, firstColumn, firstRow, maximum, blockWidth, blockHeight, mapWidth, shift,
                       [](int16_t& out, int64_t value) { out = StoreSigned(value); });
}

SdkStatus SdkLut::ApplyGainMapWide(const int32_t* source, int16_t* destination, int32_t firstColumn, int32_t firstRow,
                                   int32_t maximum, int32_t blockWidth, int32_t blockHeight, int32_t mapWidth,
                                   int32_t unit, int32_t gap) const
{
    int32_t shift = 0;
    if (!HighestBitIndex(unit, shift)) return sdk_status::kFileCorrupt;
    if (source == nullptr || destination == nullptr) return sdk_status::kMissingBuffer;
    if (Off() || table_.size() < 4) {
        const size_t count = Samples();
        for (size_t i = 0; i < count; ++i) destination[i] = StoreSigned(std::min<int64_t>(source[i] >> shift, maximum));
        return sdk_status::kOk;
    }
    if (blockWidth == 0 || blockHeight == 0) return sdk_status::kBadMode;
    return WalkGainMap(source, destination, width_ + std::max(gap, 0), firstColumn, firstRow, maximum, blockWidth,
                       blockHeight, mapWidth, shift, [](int16_t& out, int64_t value) { out = StoreSigned(value); });
}

SdkStatus BuildPiecewiseLinearLut(int32_t count, const int16_t* points, std::unique_ptr<uint16_t[]>& table,
                                  int32_t& length)
{
    table.reset();
    length = 0;
    if (!points || count < 1) return sdk_status::kMissingBuffer;
    const int32_t lastInput = points[2 * (count - 1)];
    if (lastInput < 0) return sdk_status::kZeroDenominator;
    const int32_t entries = lastInput + 1;
    table = StageAllocZeroed<uint16_t>(static_cast<size_t>(entries));
    if (!table) return sdk_status::kProcessingNoMemory;
    length = entries;
    for (int32_t k = 0; k + 1 < count; ++k) {
        const int32_t x0 = points[2 * k], y0 = points[2 * k + 1];
        const int32_t x1 = points[2 * k + 2], y1 = points[2 * k + 3];
        if (x0 == x1) return sdk_status::kZeroDenominator;
        if (x0 > x1) continue;
        const double slope = static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0);
        const double intercept = y0 - slope * x0;
        for (int32_t j = x0 < 0 ? 0 : x0; j <= x1 && j < entries; ++j)
            table[j] = static_cast<uint16_t>(RoundHalfAway(intercept + slope * j));
    }
    return sdk_status::kOk;
}

SdkStatus ScaleSamples(uint16_t* samples, size_t count, double factor, uint16_t maximum)
{
    if (factor == 1.0) return sdk_status::kOk;
    const int64_t numerator = ClampToInt32(std::trunc(factor * 1000000.0));
    return SdkLut::ScaleRational(samples, count, numerator, 1000000, 1, maximum);
}

double EvaluateTableAt(TableView<uint16_t> table, double x)
{
    if (table.empty() || !(x >= 0.0)) return 0.0;
    const int32_t lastIndex = table.Count() - 1;
    const double whole = std::trunc(x);
    if (whole >= lastIndex) return table[static_cast<size_t>(lastIndex)];
    const auto i = static_cast<size_t>(whole);
    return table[i] + (x - whole) * (static_cast<double>(table[i + 1]) - table[i]);
}

void EvaluateTableAt3(TableView<uint16_t> table, const double* inputs, double* outputs)
{
    for (int k = 0; k < 3; ++k) outputs[k] = EvaluateTableAt(table, inputs[k]);
}

}  // namespace TethrixSdk
