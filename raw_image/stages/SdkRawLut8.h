#pragma once
// Unpacks the 8-bit companded mosaic codes of family-0 files into 16-bit linear samples through
// three 256-entry tables, one per mosaic colour (colour 2, green, colour 3). The tables carry the
// white-balance gains and remove a black level that drifts linearly down the frame: every
// entry loses one unit each `row step` rows. An unpack always starts from the master tables and
// lets working copies drift to its first row, so unpacking rows from any even row gives what the
// same rows of an unpack from row 0 give.
//
// Green sites have an even row + column sum; colour 2 sits at (even row, odd column) and colour 3
// at (odd row, even column), counted from the first row (always even) of an unpack.
#include <array>
#include <cstddef>
#include <cstdint>

#include "raw_image/common/TableView.h"
#include "raw_image/stages/SdkTableObject.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkRawLut8 : public SdkTableObject {
public:
    static constexpr int32_t kCodes = 256;
    static constexpr int32_t kMaximumLevel = 255;
    static constexpr int32_t kTableMaximum = 32767;

    // One 256-entry table with its row step and the row up to which it has drifted.
    struct DriftTable {
        std::array<uint16_t, kCodes> entries{};
        uint32_t rowStep = 0;
        int64_t counter = 0;
    };

    // True when a companding table has been given.
    bool IsReady() const override { return !compand_.empty(); }

    // A level of 256 or more is kept as 255. The companding table is the caller's; one with fewer
    // than 256 entries counts as none.
    SdkStatus Setup(int32_t level, TableView<uint16_t> compand, int32_t rowLength, int32_t rows);
    SdkStatus SetRowLength(int32_t length);
    SdkStatus SetMode(int32_t mode);
    // The three master tables from a neutral triple; 0x6F0A without a companding table.
    SdkStatus SetGains(uint16_t colour2, uint16_t green, uint16_t colour3);
    // Only the green master table, with unit balance, for single-plane data.
    SdkStatus BuildGreyTable();

    // Mode 0 mosaic, 1 single plane (green table), 2 copies 16-bit samples, 3 shifts each byte left
    // by 8; another mode is 0x6F0B, a null pointer 0x6601. Rows are row length samples apart.
    SdkStatus Unpack(const uint8_t* codes, int16_t* samples, int32_t firstRow, int32_t rows);
    // A stored thumbnail: for rows firstRow, firstRow + step, ... below firstRow + rows, the next
    // ceil(row length / step) codes, through the green table (grey) or the three tables (colour).
    SdkStatus UnpackThumbnailGrey(const uint8_t* codes, int16_t* samples, int32_t firstRow, int32_t rows, int32_t step);
    SdkStatus UnpackThumbnailRgb(const uint8_t* codes2, const uint8_t* codesG, const uint8_t* codes3, int16_t* samples2,
                                 int16_t* samplesG, int16_t* samples3, int32_t firstRow, int32_t rows, int32_t step);
    // Codes a thumbnail unpack of these rows and step consumes from each source.
    static uint64_t ThumbnailCodes(int32_t rowLength, int32_t rows, int32_t step);

    // The master table of one colour: 0 colour 2, 1 green, 2 colour 3.
    const DriftTable& Master(int32_t colour) const { return masters_[static_cast<size_t>(colour)]; }
    int32_t Level() const { return level_; }
    int32_t Mode() const { return mode_; }
    int32_t RowLength() const { return rowLength_; }
    // How many times the master tables have been built (white balance or grey balance).
    uint32_t BuildCount() const { return builds_; }

    // Fills `table` for one colour from the 256 entries of `compand`: gain in 8.8 fixed point (256 = 1.0).
    static void BuildDriftTable(DriftTable& table, int32_t level, int64_t gain, const uint16_t* compand,
                                int32_t maximum, int32_t rows);

private:
    enum Colour { kColour2 = 0, kGreen = 1, kColour3 = 2 };

    void StartWorking();
    // Lets the working table drift down to row r.
    void DriftTo(DriftTable& table, int64_t row);
    int16_t Map(DriftTable& table, uint8_t code) const { return static_cast<int16_t>(table.entries[code]); }
    SdkStatus UnpackTables(const uint8_t* codes, int16_t* samples, int32_t firstRow, int32_t rows, bool mosaic);

    int32_t mode_ = 0;
    int32_t level_ = 0;
    TableView<uint16_t> compand_;  // 256 entries, or none
    uint16_t rows_ = 0;
    uint16_t rowLength_ = 0;
    std::array<DriftTable, 3> masters_{};
    std::array<DriftTable, 3> working_{};
    uint32_t builds_ = 0;
};

// Means of the three mosaic colours over whole 2 x 2 cells of a rectangle: `rows` rows of a buffer
// whose rows are `rowLength` samples apart, columns firstSample to firstSample + columns - 1.
// Colour 2 and colour 3 are divided by rows x columns / 4, green by rows x columns / 2 (each
// divisor an integer); a rectangle without a whole cell gives zeros.
void MeanCfaRectValues(const int16_t* samples, int32_t rowLength, int32_t rows, int32_t firstSample, int32_t columns,
                       double* means);
// The same means truncated toward zero to 16 bits.
void MeanCfaRect(const int16_t* samples, int32_t rowLength, int32_t rows, int32_t firstSample, int32_t columns,
                 uint16_t& colour2, uint16_t& green, uint16_t& colour3);

}  // namespace TethrixSdk
