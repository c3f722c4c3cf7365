#include "raw_image/stages/SdkRawLut8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kLutUnitGain = 256;
constexpr int64_t kFullScale = 4095;

}  // namespace

SdkStatus SdkRawLut8::Setup(int32_t level, TableView<uint16_t> compand, int32_t rowLength, int32_t rows)
{
    level_ = std::clamp(level, 0, kMaximumLevel);
    compand_ = compand.Holds(kCodes) ? compand.First(kCodes) : TableView<uint16_t>{};
    rowLength_ = static_cast<uint16_t>(std::clamp(rowLength, 0, 0xFFFF));
    rows_ = static_cast<uint16_t>(std::clamp(rows, 0, 0xFFFF));
    return sdk_status::kOk;
}

SdkStatus SdkRawLut8::SetRowLength(int32_t length)
{
    rowLength_ = static_cast<uint16_t>(std::clamp(length, 0, 0xFFFF));
    return sdk_status::kOk;
}

SdkStatus SdkRawLut8::SetMode(int32_t mode)
{
    mode_ = mode;
    return sdk_status::kOk;
}

void SdkRawLut8::BuildDriftTable(DriftTable& table, int32_t level, int64_t gain, const uint16_t* compand,
                                 int32_t maximum, int32_t rows)
{
    const int64_t drift = int64_t{level} * gain / kLutUnitGain;
    uint32_t step = 0xFFFF;
    if (drift != 0) step = static_cast<uint32_t>(std::clamp<int64_t>(rows / drift, 1, 0xFFFF));
    table.rowStep = step;
    table.counter = step;
    for (int32_t code = 0; code < kCodes; ++code) {
        const int64_t c = compand[code];
        table.entries[static_cast<size_t>(code)] =
            c == 0 ? 0 : ClampToUint16(std::min<int64_t>(maximum, (c + level) * gain / kLutUnitGain));
    }
    if (level == 0) return;
    // A companding table that starts with a run of zeros: its first rising segment is carried on
    // down over the run, so that the black level lifts those codes too.
    int32_t zero = 0;
    for (int32_t n = 253; n >= 1; --n) {
        if (compand[n] == 0) {
            zero = n;
            break;
        }
    }
    if (zero == 0) return;
    const int64_t h = compand[zero + 1];
    const int64_t d = int64_t{compand[zero + 2]} - h;
    for (int64_t k = 0; zero - k >= 0; ++k) {
        const int64_t base = h - d + level - k * d;
        if (base <= 0) break;
        table.entries[static_cast<size_t>(zero - k)] =
            ClampToUint16(std::min<int64_t>(maximum, base * gain / kLutUnitGain));
    }
}

SdkStatus SdkRawLut8::SetGains(uint16_t colour2, uint16_t green, uint16_t colour3)
{
    if (compand_.empty()) return sdk_status::kMissingBuffer;
    const int64_t values[3] = {static_cast<int16_t>(colour2), static_cast<int16_t>(green),
                               static_cast<int16_t>(colour3)};
    const int64_t largest = std::max({values[0], values[1], values[2]});
    int64_t gains[3] = {};
    for (int k = 0; k < 3; ++k) {
        const int64_t quotient = values[k] == 0 ? 0 : largest * kLutUnitGain / values[k];
        gains[k] = quotient <= 0 ? kLutUnitGain : quotient;
    }
    const int64_t top = compand_[kCodes - 1];
    if (top < kFullScale && top > 0) {
        for (int64_t& gain : gains) gain = gain * kFullScale / top;
    }
    BuildDriftTable(masters_[kColour2], level_, gains[0], compand_.data(), kTableMaximum, rows_);
    BuildDriftTable(masters_[kColour3], level_, gains[2], compand_.data(), kTableMaximum, rows_);
    BuildDriftTable(masters_[kGreen], level_, gains[1], compand_.data(), kTableMaximum, rows_);
    ++builds_;
    return sdk_status::kOk;
}

SdkStatus SdkRawLut8::BuildGreyTable()
{
    if (compand_.empty()) return sdk_status::kMissingBuffer;
    const int64_t top = compand_[kCodes - 1];
    const int64_t gain = top >= kFullScale || top == 0 ? kLutUnitGain : 0xFFF00 / top;
    BuildDriftTable(masters_[kGreen], level_, gain, compand_.data(), kTableMaximum, rows_);
    ++builds_;
    return sdk_status::kOk;
}

void SdkRawLut8::StartWorking() { working_ = masters_; }

void SdkRawLut8::DriftTo(DriftTable& table, int64_t row)
{
    if (table.rowStep == 0 || table.counter >= row) return;
    const int64_t steps = (row - table.counter + table.rowStep - 1) / table.rowStep;
    table.counter += steps * table.rowStep;
    for (uint16_t& entry : table.entries) entry = static_cast<uint16_t>(entry > steps ? entry - steps : 0);
}

SdkStatus SdkRawLut8::UnpackTables(const uint8_t* codes, int16_t* samples, int32_t firstRow, int32_t rows, bool mosaic)
{
    StartWorking();
    const int32_t length = rowLength_;
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t row = int64_t{firstRow} + i;
        const uint8_t* in = codes + static_cast<ptrdiff_t>(i) * length;
        int16_t* out = samples + static_cast<ptrdiff_t>(i) * length;
        const bool oddRow = (i & 1) != 0;
        DriftTable& even = !mosaic ? working_[kGreen] : (oddRow ? working_[kColour3] : working_[kGreen]);
        DriftTable& odd = !mosaic ? working_[kGreen] : (oddRow ? working_[kGreen] : working_[kColour2]);
        DriftTo(even, row);
        DriftTo(odd, row);
        for (int32_t x = 0; x + 1 < length; x += 2) {
            out[x] = Map(even, in[x]);
            out[x + 1] = Map(odd, in[x + 1]);
        }
        if (length & 1) out[length - 1] = Map(even, in[length - 1]);
    }
    return sdk_status::kOk;
}

SdkStatus SdkRawLut8::Unpack(const uint8_t* codes, int16_t* samples, int32_t firstRow, int32_t rows)
{
    if (codes == nullptr || samples == nullptr) return sdk_status::kUnpackNoBuffer;
    const size_t count = static_cast<size_t>(std::max(rows, 0)) * rowLength_;
    switch (mode_) {
    case 0:
        return UnpackTables(codes, samples, firstRow, rows, true);
    case 1:
        return UnpackTables(codes, samples, firstRow, rows, false);
    case 2:
        std::memcpy(samples, codes, count * 2);
        return sdk_status::kOk;
    case 3:
        for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(static_cast<uint16_t>(codes[i] << 8));
        return sdk_status::kOk;
    default:
        return sdk_status::kBadMode;
    }
}

uint64_t SdkRawLut8::ThumbnailCodes(int32_t rowLength, int32_t rows, int32_t step)
{
    if (step <= 0 || rows <= 0 || rowLength <= 0) return 0;
    const uint64_t perRow = (static_cast<uint64_t>(rowLength) + step - 1) / step;
    const uint64_t lines = (static_cast<uint64_t>(rows) + step - 1) / step;
    return perRow * lines;
}

SdkStatus SdkRawLut8::UnpackThumbnailGrey(const uint8_t* codes, int16_t* samples, int32_t firstRow, int32_t rows,
                                          int32_t step)
{
    if (codes == nullptr || samples == nullptr) return sdk_status::kUnpackNoBuffer;
    if (step <= 0) return sdk_status::kOk;
    StartWorking();
    size_t at = 0;
    for (int64_t r = firstRow; r < int64_t{firstRow} + rows; r += step) {
        DriftTo(working_[kGreen], r);
        for (int64_t written = 0; step * written < rowLength_; ++written, ++at)
            samples[at] = Map(working_[kGreen], codes[at]);
    }
    return sdk_status::kOk;
}

SdkStatus SdkRawLut8::UnpackThumbnailRgb(const uint8_t* codes2, const uint8_t* codesG, const uint8_t* codes3,
                                         int16_t* samples2, int16_t* samplesG, int16_t* samples3, int32_t firstRow,
                                         int32_t rows, int32_t step)
{
    if (!codes2 || !codesG || !codes3 || !samples2 || !samplesG || !samples3) return sdk_status::kUnpackNoBuffer;
    if (step <= 0) return sdk_status::kOk;
    StartWorking();
    size_t at = 0;
    for (int64_t r = firstRow; r < int64_t{firstRow} + rows; r += step) {
        for (DriftTable& table : working_) DriftTo(table, r);
        for (int64_t written = 0; step * written < rowLength_; ++written, ++at) {
            samples2[at] = Map(working_[kColour2], codes2[at]);
            samplesG[at] = Map(working_[kGreen], codesG[at]);
            samples3[at] = Map(working_[kColour3], codes3[at]);
        }
    }
    return sdk_status::kOk;
}

void MeanCfaRectValues(const int16_t* samples, int32_t rowLength, int32_t rows, int32_t firstSample, int32_t columns,
                       double* means)
{
    means[0] = means[1] = means[2] = 0.0;
    const int64_t area = int64_t{rows} * columns;
    const int64_t quarter = area / 4;
    const int64_t half = area / 2;
    if (samples == nullptr || quarter <= 0 || half <= 0) return;
    int64_t sum2 = 0, sumG = 0, sum3 = 0;
    for (int32_t i = 0; i < rows / 2; ++i) {
        const int16_t* even = samples + static_cast<ptrdiff_t>(2 * i) * rowLength + firstSample;
        const int16_t* odd = even + rowLength;
        for (int32_t j = 0; j < columns / 2; ++j) {
            sumG += int64_t{even[2 * j]} + odd[2 * j + 1];
            sum2 += even[2 * j + 1];
            sum3 += odd[2 * j];
        }
    }
    means[0] = static_cast<double>(sum2) / static_cast<double>(quarter);
    means[1] = static_cast<double>(sumG) / static_cast<double>(half);
    means[2] = static_cast<double>(sum3) / static_cast<double>(quarter);
}

void MeanCfaRect(const int16_t* samples, int32_t rowLength, int32_t rows, int32_t firstSample, int32_t columns,
                 uint16_t& colour2, uint16_t& green, uint16_t& colour3)
{
    double means[3];
    MeanCfaRectValues(samples, rowLength, rows, firstSample, columns, means);
    auto truncated = [](double mean) {
        return static_cast<uint16_t>(static_cast<int32_t>(ClampDouble(std::trunc(mean), -32768.0, 65535.0)));
    };
    colour2 = truncated(means[0]);
    green = truncated(means[1]);
    colour3 = truncated(means[2]);
}

}  // namespace TethrixSdk
