#pragma once
// A fixed-point 3 x 3 matrix: integer numerators over one common denominator, with a
// clip range applied to every result.
#include <cstdint>

#include "raw_image/stages/RationalMatrix.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkColorMatrix {
public:
    SdkColorMatrix() = default;
    // Loads a rational matrix after normalising the caller's pairs in place to a power-of-two
    // denominator. `status` receives the outcome; the matrix is set exactly when it is 0.
    SdkColorMatrix(SdkStatus& status, int32_t* pairs, int32_t rows, int32_t columns, int32_t maximum, int32_t minimum);
    virtual ~SdkColorMatrix() = default;

    virtual int32_t IsSet() const;
    virtual SdkStatus GetNumerators(int32_t* destination) const;
    virtual SdkStatus GetValues(double* destination) const;
    virtual SdkStatus SetNumerators(const int32_t* source, int32_t rows, int32_t columns, int32_t denominator);
    virtual SdkStatus SetValues(const double* source, int32_t rows, int32_t columns, int32_t denominator);
    virtual SdkStatus Apply(const double* input, double* output, int32_t rows, int32_t columns) const;
    virtual SdkStatus MultiplyChecked(const RationalMatrix* input, RationalMatrix* output, bool check) const;
    virtual void Scale(double factor);
    virtual SdkStatus GetInverse(double* output) const;
    virtual SdkStatus Invert();
    virtual SdkStatus SetRationalInverse(const RationalMatrix& matrix);
    virtual SdkStatus GetSize(int32_t& rows, int32_t& columns) const;

    SdkStatus SetRational(const RationalMatrix& matrix);

    int32_t Maximum() const { return maximum_; }
    int32_t Minimum() const { return minimum_; }
    int32_t Denominator() const { return denominator_; }
    int32_t Shift() const { return shift_; }
    int32_t Half() const { return half_; }
    int32_t NumeratorAt(int32_t row, int32_t column) const { return numerators_[3 * row + column]; }

protected:
    int32_t ClipToRange(int64_t value) const;

    int32_t rows_ = 3;
    int32_t columns_ = 3;
    int32_t maximum_ = 4095;
    int32_t minimum_ = 0;
    int32_t set_ = 0;
    int32_t denominator_ = 4096;
    int32_t shift_ = 0;
    int32_t half_ = 2048;
    int32_t numerators_[9] = {};
};

}  // namespace TethrixSdk
