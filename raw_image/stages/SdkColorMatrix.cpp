#include "raw_image/stages/SdkColorMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kInverseDenominator = 4096;

bool FitsThreeByThree(int32_t rows, int32_t columns) { return rows >= 0 && columns >= 0 && rows <= 3 && columns <= 3; }

}  // namespace

SdkColorMatrix::SdkColorMatrix(SdkStatus& status, int32_t* pairs, int32_t rows, int32_t columns, int32_t maximum,
                               int32_t minimum)
    : maximum_(maximum), minimum_(minimum)
{
    if (!pairs) {
        status = sdk_status::kInvalid;
        return;
    }
    // A refused size keeps the default 3 x 3, so that no later copy runs past the nine entries.
    if (!FitsThreeByThree(rows, columns)) {
        status = sdk_status::kMatrixUndefined;
        return;
    }
    rows_ = rows;
    columns_ = columns;
    int32_t denominator = 0;
    int32_t shift = 0;
    status = NormalizeRationalMatrix(pairs, rows * columns, denominator, shift);
    if (status != sdk_status::kOk) return;
    denominator_ = denominator;
    shift_ = shift;
    half_ = denominator / 2;
    for (int32_t i = 0; i < rows * columns; ++i) numerators_[i] = pairs[2 * i];
    set_ = 1;
}

int32_t SdkColorMatrix::IsSet() const { return set_ != 0 ? 1 : 0; }

SdkStatus SdkColorMatrix::GetNumerators(int32_t* destination) const
{
    if (!destination) return sdk_status::kInvalid;
    std::memcpy(destination, numerators_, sizeof(int32_t) * static_cast<size_t>(rows_ * columns_));
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::GetValues(double* destination) const
{
    if (!destination) return sdk_status::kInvalid;
    if (denominator_ == 0) return sdk_status::kMatrixUndefined;
    for (int32_t i = 0; i < rows_ * columns_; ++i) destination[i] = static_cast<double>(numerators_[i]) / denominator_;
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::SetNumerators(const int32_t* source, int32_t rows, int32_t columns, int32_t denominator)
{
    if (!source) return sdk_status::kInvalid;
    if (denominator == 0 || !FitsThreeByThree(rows, columns)) return sdk_status::kMatrixUndefined;
    rows_ = rows;
    columns_ = columns;
    denominator_ = denominator;
    std::memcpy(numerators_, source, sizeof(int32_t) * static_cast<size_t>(rows * columns));
    set_ = 1;
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::SetValues(const double* source, int32_t rows, int32_t columns, int32_t denominator)
{
    if (!FitsThreeByThree(rows, columns) || denominator <= 0) return sdk_status::kMatrixUndefined;
    if (!source) return sdk_status::kInvalid;
    rows_ = rows;
    columns_ = columns;
    denominator_ = denominator;
    for (int32_t i = 0; i < rows * columns; ++i) numerators_[i] = TruncateToInt32(denominator * source[i]);
    set_ = 1;
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::Apply(const double* input, double* output, int32_t rows, int32_t columns) const
{
    if (!input || !output) return sdk_status::kInvalid;
    if (rows != rows_ || columns != columns_) return sdk_status::kMatrixSizeMismatch;
    for (int32_t i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (int32_t j = 0; j < columns; ++j) sum += static_cast<double>(numerators_[i * columns + j]) * input[j];
        double value = sum / denominator_;
        if (value > maximum_) value = maximum_;
        if (value < minimum_) value = minimum_;
        output[i] = value;
    }
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::MultiplyChecked(const RationalMatrix* input, RationalMatrix* output, bool check) const
{
    if (!input || !output) return sdk_status::kInvalid;
    const int64_t target = int64_t{numerators_[0]} + numerators_[1] + numerators_[2];
    if (check) {
        for (int row = 1; row < 3; ++row) {
            const int64_t sum = int64_t{numerators_[3 * row]} + numerators_[3 * row + 1] + numerators_[3 * row + 2];
            if (sum != target) return sdk_status::kUnequalRowSums;
        }
    }
    // A pair with a zero denominator has no value; refusing it keeps infinities out.
    for (int i = 0; i < 9; ++i) {
        if (TethrixSdk::Denominator(*input, i) == 0) return sdk_status::kMatrixUndefined;
    }
    RationalMatrix result{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            long double value = 0.0L;
            for (int k = 0; k < 3; ++k) {
                const long double ratio = static_cast<long double>(TethrixSdk::Numerator(*input, 3 * row + k)) /
                                          TethrixSdk::Denominator(*input, 3 * row + k);
                value += ratio * numerators_[3 * k + column];
            }
            TethrixSdk::Numerator(result, 3 * row + column) = RoundHalfAwayToInt32(value);
            TethrixSdk::Denominator(result, 3 * row + column) = denominator_;
        }
    }
    for (int row = 0; row < 3; ++row) {
        int64_t others = 0;
        for (int column = 0; column < 3; ++column) {
            if (column != row) others += TethrixSdk::Numerator(result, 3 * row + column);
        }
        TethrixSdk::Numerator(result, 4 * row) =
            static_cast<int32_t>(std::clamp<int64_t>(target - others, INT32_MIN, INT32_MAX));
    }
    *output = result;
    return sdk_status::kOk;
}

void SdkColorMatrix::Scale(double factor)
{
    for (int32_t i = 0; i < rows_ * columns_; ++i) numerators_[i] = TruncateToInt32(numerators_[i] * factor);
}

SdkStatus SdkColorMatrix::GetInverse(double* output) const
{
    if (!output) return sdk_status::kMissingBuffer;
    double m[9] = {};
    const SdkStatus status = GetValues(m);
    if (status != sdk_status::kOk) return status;
    const double determinant = m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] -
                               m[0] * m[5] * m[7] - m[1] * m[3] * m[8];
    if (determinant == 0.0) return sdk_status::kMatrixUndefined;
    const double adjugate[9] = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
    for (int i = 0; i < 9; ++i) output[i] = adjugate[i] / determinant;
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::Invert()
{
    double inverse[9];
    const SdkStatus status = GetInverse(inverse);
    if (status != sdk_status::kOk) return status;
    return SetValues(inverse, 3, 3, kInverseDenominator);
}

SdkStatus SdkColorMatrix::SetRationalInverse(const RationalMatrix& matrix)
{
    if (const SdkStatus status = SetRational(matrix)) return status;
    return Invert();
}

SdkStatus SdkColorMatrix::GetSize(int32_t& rows, int32_t& columns) const
{
    rows = rows_;
    columns = columns_;
    return sdk_status::kOk;
}

SdkStatus SdkColorMatrix::SetRational(const RationalMatrix& matrix)
{
    rows_ = columns_ = 3;
    for (int i = 0; i < 9; ++i) numerators_[i] = TethrixSdk::Numerator(matrix, i);
    denominator_ = TethrixSdk::Denominator(matrix, 0);
    set_ = 1;
    return sdk_status::kOk;
}

int32_t SdkColorMatrix::ClipToRange(int64_t value) const
{
    if (value < minimum_) return minimum_;
    if (value > maximum_) return maximum_;
    return static_cast<int32_t>(value);
}

}  // namespace TethrixSdk
