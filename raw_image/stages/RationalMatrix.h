#pragma once
// Rational 3 x 3 matrices: nine (numerator, denominator) pairs of signed 32-bit integers,
// row by row, and the operations the image classes run on them before loading one into
// an SdkColorMatrix.
#include <array>
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

using RationalMatrix = std::array<int32_t, 18>;

inline int32_t& Numerator(RationalMatrix& m, int entry) { return m[2 * entry]; }
inline int32_t& Denominator(RationalMatrix& m, int entry) { return m[2 * entry + 1]; }
inline int32_t Numerator(const RationalMatrix& m, int entry) { return m[2 * entry]; }
inline int32_t Denominator(const RationalMatrix& m, int entry) { return m[2 * entry + 1]; }

bool IsRationalMatrixValid(const RationalMatrix* matrix);
bool IsRationalIdentity(const RationalMatrix& matrix);

// `table` holds four matrices; the first whose numerators equal those of `matrix` wins.
SdkStatus FindRationalMatrix(const RationalMatrix* table, const RationalMatrix& matrix, int32_t& index);

// Makes the three numerator row sums equal; 0x6F18 when a row needed a change of 3 or more.
SdkStatus BalanceRowSums(RationalMatrix& matrix);

// Brings `count` pairs (rows of three) to a power-of-two denominator with equal row sums.
SdkStatus NormalizeRationalMatrix(int32_t* pairs, int32_t count, int32_t& denominator, int32_t& shift);

// result = a x b for n x n rational matrices.
SdkStatus MultiplyRationalMatrices(const int32_t* a, const int32_t* b, int32_t* result, int32_t n);

// Rounding helpers shared by the matrix code.
int32_t RoundHalfAwayToInt32(long double value);
int32_t TruncateToInt32(double value);

}  // namespace TethrixSdk
