#pragma once
// Tables applied to planes of 16-bit samples (rows x width samples, rows one after the other):
// one table, three tables, a mosaic of three tables, offsets per row and column, and gain maps;
// plus the table builders and evaluators the pipelines share.
//
// Mode 0 applies to all planes, mode 1 to the second plane only (where an operation takes three),
// mode 2 turns the object off: the operations that change planes then return 0 and change
// nothing (all but ApplyGainMapWide, which has its own rule). The builders and scalers do not look
// at the mode. A table is never owned, and every lookup is clamped into the entries of the table
// it is made in: a table comes with its own count (TableView) and with no other.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "raw_image/common/TableView.h"
#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkLut {
public:
    SdkLut() = default;
    virtual ~SdkLut() = default;
    SdkLut(const SdkLut&) = default;
    SdkLut& operator=(const SdkLut&) = default;

    void SetWidth(uint16_t width) { width_ = width; }
    void SetRows(uint16_t rows) { rows_ = rows; }
    void SetMode(int32_t mode) { mode_ = mode; }
    void SetTable(TableView<uint16_t> table) { table_ = table; }
    void SetWideTable(TableView<int32_t> table) { wideTable_ = table; }
    void SetExecution(const StageExecution& execution) { execution_ = execution; }

    uint16_t Width() const { return width_; }
    uint16_t Rows() const { return rows_; }
    int32_t Mode() const { return mode_; }
    const TableView<uint16_t>& Table() const { return table_; }

    // Fills every entry of `table` and attaches it: entry i = min(maximum,
    // trunc(scale x i x maximum / (length - 1) + 0.5)); a table of one entry holds 0.
    SdkStatus BuildRamp(std::span<uint16_t> table, uint16_t maximum, float scale);

    // Each sample = trunc(numerator x multiplier / denominator x sample + 0.5), at most `maximum`
    // when that is not 0.
    static SdkStatus ScaleRational(uint16_t* samples, size_t count, int64_t numerator, int64_t denominator,
                                   int64_t multiplier, uint16_t maximum);
    // out = min(maximum, trunc(factor x sample + 0.5)).
    static SdkStatus ScaleToWide(const uint16_t* samples, int32_t* outputs, size_t count, double factor,
                                 int32_t maximum);

    // Each sample, taken as signed and clamped into the table's entries, becomes its entry; 0x6F0A
    // for an empty table.
    SdkStatus ApplyTable(int16_t* plane, TableView<uint16_t> table) const;
    SdkStatus ApplyToPlane(int16_t* plane) const { return ApplyTable(plane, table_); }
    // Mode 0: the third, the first, then the second plane; mode 1: the second only.
    SdkStatus ApplyToPlanes(int16_t* plane1, int16_t* plane2, int16_t* plane3) const;
    SdkStatus ApplyTables3(int16_t* plane1, int16_t* plane2, int16_t* plane3, TableView<uint16_t> table1,
                           TableView<uint16_t> table2, TableView<uint16_t> table3) const;
    // out = limit for a sample (unsigned) past the wide table's entries, else min(wide entry, limit);
    // 0x6F0A for an empty wide table.
    SdkStatus ExpandToWide(const int16_t* plane, int32_t* out, int32_t limit) const;
    SdkStatus ShiftLeft(int16_t* plane, int32_t bits) const;

    // sample + row offset + column offset in 16-bit arithmetic, then within 0..maximum. Offsets are
    // read at firstRow + row and firstColumn + column, clamped into their tables; the column table
    // may be empty. Nothing without row offsets.
    SdkStatus AddOffsets(int16_t* plane, TableView<int16_t> columnOffsets, TableView<int16_t> rowOffsets,
                         int32_t maximum, int32_t firstColumn, int32_t firstRow) const;
    // The same on 32-bit samples for the first width - gap samples of each row.
    SdkStatus AddOffsetsWide(int32_t* plane, TableView<int32_t> columnOffsets, TableView<int32_t> rowOffsets,
                             int32_t maximum, int32_t firstColumn, int32_t firstRow, int32_t gap) const;

    // Even rows: even columns through Q, odd through P; odd rows: even through R, odd through Q;
    // 0x6F0A when a table is empty.
    SdkStatus ApplyMosaicTables(int16_t* plane, TableView<uint16_t> p, TableView<uint16_t> q,
                                TableView<uint16_t> r) const;
    SdkStatus ApplyMosaicTablesUnsigned(int16_t* plane, TableView<uint16_t> p, TableView<uint16_t> q,
                                        TableView<uint16_t> r) const;

    // The table holds four gain maps of a quarter of its entries each, one after the other; without
    // a table the samples are only divided by 8. unit = 2^u.
    SdkStatus ApplyGainMap(int16_t* plane, int32_t firstColumn, int32_t firstRow, int32_t maximum, int32_t blockWidth,
                           int32_t blockHeight, int32_t mapWidth, int32_t unit) const;
    SdkStatus ApplyGainMapWide(const int32_t* source, int16_t* destination, int32_t firstColumn, int32_t firstRow,
                               int32_t maximum, int32_t blockWidth, int32_t blockHeight, int32_t mapWidth, int32_t unit,
                               int32_t gap) const;

private:
    bool Off() const { return mode_ == 2; }
    size_t Samples() const { return static_cast<size_t>(width_) * rows_; }
    template <class Sample, class Store>
    SdkStatus WalkGainMap(const Sample* source, int16_t* destination, int32_t destinationStride, int32_t firstColumn,
                          int32_t firstRow, int32_t maximum, int32_t blockWidth, int32_t blockHeight, int32_t mapWidth,
                          int32_t shift, Store store) const;

    uint16_t width_ = 0;
    uint16_t rows_ = 0;
    int32_t mode_ = 0;
    TableView<uint16_t> table_;
    TableView<int32_t> wideTable_;
    StageExecution execution_;
};

// A new table on the straight lines through `count` points (pairs of signed 16-bit input and
// output, inputs ascending): length = the last input + 1, every entry 0 before it is written,
// each entry between two neighbouring points rounded half away from zero. A pair whose second
// input is below its first writes nothing; writes outside the table are left out.
// 0x6F0A without points, 0x600E when the last input is negative (no table then) or two
// neighbouring inputs are equal (the table keeps what was written before), 0x6F01 when the
// table cannot be allocated (no table then).
SdkStatus BuildPiecewiseLinearLut(int32_t count, const int16_t* points, std::unique_ptr<uint16_t[]>& table,
                                  int32_t& length);

// Nothing when the factor is exactly 1.0; else SdkLut::ScaleRational with trunc(factor x 10^6) / 10^6.
SdkStatus ScaleSamples(uint16_t* samples, size_t count, double factor, uint16_t maximum);

// 0.0 for an empty table or x < 0; the last entry from trunc(x) >= the last index on; else the
// straight line between entries trunc(x) and trunc(x) + 1.
double EvaluateTableAt(TableView<uint16_t> table, double x);
void EvaluateTableAt3(TableView<uint16_t> table, const double* inputs, double* outputs);

}  // namespace TethrixSdk
