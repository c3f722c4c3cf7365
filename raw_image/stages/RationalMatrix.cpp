#include "raw_image/stages/RationalMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "raw_image/common/ImageUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int kEntries = 9;

int32_t ClampToInt32(long double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t RowSum(const int32_t* pairs, int row)
{
    return int64_t{pairs[6 * row]} + pairs[6 * row + 2] + pairs[6 * row + 4];
}

}  // namespace

int32_t RoundHalfAwayToInt32(long double value) { return ClampToInt32(value >= 0 ? value + 0.5L : value - 0.5L); }

int32_t TruncateToInt32(double value) { return ClampToInt32(static_cast<long double>(value)); }

bool IsRationalMatrixValid(const RationalMatrix* matrix)
{
    if (!matrix) return false;
    for (int i = 0; i < kEntries; ++i) {
        if (Denominator(*matrix, i) == 0) return false;
    }
    return true;
}

bool IsRationalIdentity(const RationalMatrix& matrix)
{
    for (int i = 0; i < kEntries; ++i) {
        const bool diagonal = i % 4 == 0;
        if (diagonal) {
            if (Numerator(matrix, i) == 0 || Numerator(matrix, i) != Denominator(matrix, i)) return false;
        } else if (Numerator(matrix, i) != 0) {
            return false;
        }
    }
    return true;
}

SdkStatus FindRationalMatrix(const RationalMatrix* table, const RationalMatrix& matrix, int32_t& index)
{
    if (!table) return sdk_status::kInvalid;
    for (int32_t candidate = 0; candidate < 4; ++candidate) {
        bool equal = true;
        for (int i = 0; i < kEntries && equal; ++i) equal = Numerator(table[candidate], i) == Numerator(matrix, i);
        if (equal) {
            index = candidate;
            return sdk_status::kOk;
        }
    }
    return sdk_status::kBadBalancePreset;
}

SdkStatus BalanceRowSums(RationalMatrix& matrix)
{
    int64_t sums[3];
    for (int row = 0; row < 3; ++row) sums[row] = RowSum(matrix.data(), row);
    if (sums[0] == sums[1] && sums[1] == sums[2]) return sdk_status::kOk;
    const int64_t largest = std::max({sums[0], sums[1], sums[2]});
    bool bigChange = false;
    for (int row = 0; row < 3; ++row) {
        int smallest = 3 * row;
        for (int column = 1; column < 3; ++column) {
            if (Numerator(matrix, 3 * row + column) <= Numerator(matrix, smallest)) smallest = 3 * row + column;
        }
        const int64_t change = largest - sums[row];
        if (change >= 3) bigChange = true;
        Numerator(matrix, smallest) = ClampToInt32(static_cast<long double>(Numerator(matrix, smallest) + change));
    }
    return bigChange ? sdk_status::kUnequalRowSums : sdk_status::kOk;
}

SdkStatus NormalizeRationalMatrix(int32_t* pairs, int32_t count, int32_t& denominator, int32_t& shift)
{
    if (!pairs) return sdk_status::kInvalid;
    const int32_t first = pairs[1];
    int32_t highest = 0;
    const bool powerOfTwo = HighestBitIndex(first, highest);
    denominator = first;
    shift = highest;
    if (powerOfTwo) return sdk_status::kOk;

    // A zero or negative denominator cannot be normalised, nor one whose next power of
    // two leaves the 32-bit range; every entry's own denominator divides below.
    if (first <= 0 || highest >= 30) return sdk_status::kMatrixUndefined;
    const int32_t rows = std::min(count / 3, 3);
    for (int32_t i = 0; i < rows * 3; ++i) {
        if (pairs[2 * i + 1] == 0) return sdk_status::kMatrixUndefined;
    }
    std::vector<int64_t> sums;
    try {
        sums.resize(static_cast<size_t>(std::max(rows, 0)));
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    for (int32_t row = 0; row < rows; ++row) {
        sums[static_cast<size_t>(row)] = RowSum(pairs, row);
        if (sums[static_cast<size_t>(row)] != sums[0]) return sdk_status::kUnequalRowSums;
    }

    const int64_t normalized = int64_t{1} << (highest + 1);
    const int64_t half = first / 2;
    const int32_t target = rows > 0 ? RoundHalfAwayToInt32(static_cast<long double>(
                                          static_cast<double>(sums[0]) / first * static_cast<double>(normalized)))
                                    : 0;
    for (int32_t i = 0; i < rows * 3; ++i) {
        const int64_t scaled = normalized * pairs[2 * i];
        const int64_t own = pairs[2 * i + 1];
        const int64_t value = scaled >= 0 ? (scaled + half) / own : (scaled - half) / own;
        pairs[2 * i] = ClampToInt32(static_cast<long double>(value));
        pairs[2 * i + 1] = static_cast<int32_t>(normalized);
    }
    for (int32_t row = 0; row < rows; ++row) {
        const int64_t sum = RowSum(pairs, row);
        int32_t& diagonal = pairs[2 * (3 * row + row)];
        diagonal = ClampToInt32(static_cast<long double>(diagonal + (target - sum)));
    }
    denominator = static_cast<int32_t>(normalized);
    shift = highest + 1;
    return sdk_status::kOk;
}

SdkStatus MultiplyRationalMatrices(const int32_t* a, const int32_t* b, int32_t* result, int32_t n)
{
    if (!a || !b || !result) return sdk_status::kInvalid;
    if (n <= 0) return sdk_status::kOk;
    const auto size = static_cast<size_t>(n);
    for (size_t i = 0; i < size * size; ++i) {
        if (a[2 * i + 1] == 0 || b[2 * i + 1] == 0) return sdk_status::kMatrixUndefined;
    }
    std::vector<double> left, right;
    try {
        left.resize(size * size);
        right.resize(size * size);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    for (size_t i = 0; i < size * size; ++i) {
        left[i] = static_cast<double>(a[2 * i]) / a[2 * i + 1];
        right[i] = static_cast<double>(b[2 * i]) / b[2 * i + 1];
    }
    const int32_t denominator = std::min(a[1], b[1]);
    for (size_t row = 0; row < size; ++row) {
        for (size_t column = 0; column < size; ++column) {
            double value = 0.0;
            for (size_t k = 0; k < size; ++k) value += left[row * size + k] * right[k * size + column];
            const size_t out = row * size + column;
            result[2 * out] = RoundHalfAwayToInt32(static_cast<long double>(denominator * value));
            result[2 * out + 1] = denominator;
        }
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
