// The fixed-point colour matrix and the rational-matrix operations, against hand-worked values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "raw_image/stages/SdkColorMatrix.h"
#include "raw_image/stages/SdkColorMatrixDelta.h"
#include "raw_image/stages/SdkColorMatrixShift.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

RationalMatrix Rational(std::vector<int32_t> numerators, int32_t denominator)
{
    RationalMatrix m{};
    for (int i = 0; i < 9; ++i) {
        Numerator(m, i) = numerators[static_cast<size_t>(i)];
        Denominator(m, i) = denominator;
    }
    return m;
}

std::vector<int32_t> Numerators(const SdkColorMatrix& matrix)
{
    std::vector<int32_t> out(9);
    EXPECT_EQ(sdk_status::kOk, matrix.GetNumerators(out.data()));
    return out;
}

}  // namespace

TEST(ColorMatrix, RationalMatricesAreNormalisedToAPowerOfTwo)
{
    struct Case {
        const char* name;
        RationalMatrix input;
        SdkStatus status;
        int32_t denominator;
        int32_t shift;
        std::vector<int32_t> numerators;
    };
    const Case cases[] = {
        {"4096 kept",
         Rational({5000, -500, -404, -100, 4300, -104, 0, -1000, 5096}, 4096),
         sdk_status::kOk,
         4096,
         12,
         {5000, -500, -404, -100, 4300, -104, 0, -1000, 5096}},
        // (1024 n +- 500) / 1000, truncated; row 0 sums to 1025 and its diagonal gives one back.
        {"1000 to 1024",
         Rational({1200, -100, -100, -50, 1100, -50, 0, -200, 1200}, 1000),
         sdk_status::kOk,
         1024,
         10,
         {1228, -102, -102, -51, 1126, -51, 0, -205, 1229}},
        {"unequal rows",
         Rational({1200, -100, -100, -50, 1100, -50, 0, -200, 1201}, 1000),
         sdk_status::kUnequalRowSums,
         0,
         0,
         {}},
        {"zero denominator", Rational({1, 0, 0, 0, 1, 0, 0, 0, 1}, 0), sdk_status::kMatrixUndefined, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkStatus status{99};
        RationalMatrix pairs = c.input;
        SdkColorMatrixShift matrix(status, pairs.data(), 3, 3, 4095, 0);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(matrix.IsSet(), c.status == 0 ? 1 : 0);
        if (c.status != 0) continue;
        // The pairs themselves now hold the normalised matrix; loading them again changes nothing.
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(Numerator(pairs, i), c.numerators[static_cast<size_t>(i)]);
            EXPECT_EQ(Denominator(pairs, i), c.denominator);
        }
        SdkColorMatrixShift again(status, pairs.data(), 3, 3, 4095, 0);
        EXPECT_EQ(Numerators(again), c.numerators);
        EXPECT_EQ(matrix.Denominator(), c.denominator);
        EXPECT_EQ(matrix.Shift(), c.shift);
        EXPECT_EQ(matrix.Half(), c.denominator / 2);
        EXPECT_EQ(Numerators(matrix), c.numerators);
    }
}

TEST(ColorMatrix, PixelTransformsRoundAsSpecified)
{
    SdkStatus status = sdk_status::kOk;
    RationalMatrix unit = Rational({1, 0, 0, 1, 0, 0, 1, 0, 0}, 4096);
    SdkColorMatrixShift shift(status, unit.data(), 3, 3, 100, -100);
    ASSERT_EQ(status, 0u);
    int32_t a = 0, b = 0, c = 0;
    shift.TransformPixel(-2048, 0, 0, a, b, c);  // -0.5 rounds up to 0
    EXPECT_EQ(a, 0);
    shift.TransformPixel(2048, 0, 0, a, b, c);  // +0.5 rounds up to 1
    EXPECT_EQ(a, 1);

    SdkColorMatrixDelta delta(status, unit.data(), 3, 3, 4095, 0);
    ASSERT_EQ(status, 0u);
    delta.TransformPixel(-2048, 10, 0, a, b, c);  // halves round away from zero
    EXPECT_EQ(a, 9);
    delta.TransformPixel(2048, 10, 0, a, b, c);
    EXPECT_EQ(a, 11);
    RationalMatrix mix = Rational({3000, 77, -900, 55, 4096, 1, -700, 5, 2000}, 4096);
    SdkColorMatrixDelta green(status, mix.data(), 3, 3, 4095, 0);
    green.TransformPixel(0, 1234, 0, a, b, c);  // zero differences give the green sample
    EXPECT_EQ(a, 1234);
    EXPECT_EQ(b, 1234);
    EXPECT_EQ(c, 1234);
    green.TransformPixel(0, 5000, 0, a, b, c);
    EXPECT_EQ(a, 4095);

    RationalMatrix doubled = Rational({8192, 0, 0, 0, 8192, 0, 0, 0, 8192}, 4096);
    SdkColorMatrixShift clip(status, doubled.data(), 3, 3, 4095, 0);
    clip.TransformPixel(3000, -5, 7, a, b, c);
    EXPECT_EQ(a, 4095);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 14);
}

TEST(ColorMatrix, ApplyClipsToTheRange)
{
    SdkColorMatrix matrix;
    const int32_t numerators[9] = {8192, 0, 0, 0, -4096, 0, 1024, 1024, 1024};
    ASSERT_EQ(matrix.SetNumerators(numerators, 3, 3, 4096), 0u);
    const double input[3] = {3000.0, 100.0, 400.0};
    double output[3];
    ASSERT_EQ(matrix.Apply(input, output, 3, 3), 0u);
    EXPECT_EQ(output[0], 4095.0);
    EXPECT_EQ(output[1], 0.0);
    EXPECT_DOUBLE_EQ(output[2], 875.0);
    EXPECT_EQ(matrix.Apply(input, output, 2, 3), 0x6402u);
    EXPECT_EQ(matrix.Apply(nullptr, output, 3, 3), 0x410Du);
}

TEST(ColorMatrix, InversesAreTruncatedAt4096)
{
    SdkColorMatrix identity;
    ASSERT_EQ(identity.SetRationalInverse(Rational({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 4096)), 0u);
    EXPECT_EQ(Numerators(identity), (std::vector<int32_t>{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}));

    SdkColorMatrix thirds;
    ASSERT_EQ(thirds.SetRationalInverse(Rational({3, 0, 0, 0, 3, 0, 0, 0, -3}, 1)), 0u);
    EXPECT_EQ(Numerators(thirds), (std::vector<int32_t>{1365, 0, 0, 0, 1365, 0, 0, 0, -1365}));
    EXPECT_EQ(thirds.Denominator(), 4096);

    SdkColorMatrix singular;
    EXPECT_EQ(singular.SetRationalInverse(Rational({1, 2, 3, 2, 4, 6, 0, 0, 1}, 1)), 0x6403u);
    double out[9];
    EXPECT_EQ(singular.GetInverse(nullptr), 0x6F0Au);
    EXPECT_EQ(singular.GetInverse(out), 0x6403u);
}

TEST(ColorMatrix, SettersRefuseBadSizesAndDenominators)
{
    SdkColorMatrix matrix;
    const double values[9] = {0.5, -0.25, 1.0 / 3.0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(matrix.SetValues(values, 4, 3, 4096), 0x6403u);
    EXPECT_EQ(matrix.SetValues(values, 3, 3, 0), 0x6403u);
    ASSERT_EQ(matrix.SetValues(values, 3, 3, 4096), 0u);
    EXPECT_EQ(Numerators(matrix)[0], 2048);
    EXPECT_EQ(Numerators(matrix)[1], -1024);
    EXPECT_EQ(Numerators(matrix)[2], 1365);
    const int32_t numerators[9] = {};
    EXPECT_EQ(matrix.SetNumerators(nullptr, 3, 3, 1), 0x410Du);
    EXPECT_EQ(matrix.SetNumerators(numerators, 3, 3, 0), 0x6403u);
    EXPECT_EQ(matrix.SetNumerators(numerators, 3, 9, 1), 0x6403u);
    matrix.Scale(0.5);
    int32_t rows = 0, columns = 0;
    ASSERT_EQ(sdk_status::kOk, matrix.GetSize(rows, columns));
    EXPECT_EQ(rows, 3);

    // A size the matrix cannot hold is refused by the rational constructor too, and leaves
    // a 3 x 3 matrix whose copies stay within its nine numerators.
    for (const auto& [badRows, badColumns] : {std::pair{4, 4}, std::pair{-1, 3}, std::pair{3, 5}}) {
        SCOPED_TRACE(std::to_string(badRows) + " x " + std::to_string(badColumns));
        RationalMatrix pairs = Rational({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 4096);
        SdkStatus status = sdk_status::kOk;
        SdkColorMatrix refused(status, pairs.data(), badRows, badColumns, 4095, 0);
        EXPECT_EQ(status, 0x6403u);
        EXPECT_EQ(refused.IsSet(), 0);
        ASSERT_EQ(sdk_status::kOk, refused.GetSize(rows, columns));
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(columns, 3);
        std::vector<int32_t> exact(9, -7);
        EXPECT_EQ(refused.GetNumerators(exact.data()), 0u);
        EXPECT_EQ(exact, std::vector<int32_t>(9, 0));
    }
}

TEST(ColorMatrix, MultiplyCheckedKeepsTheRowSums)
{
    SdkColorMatrix identity;
    ASSERT_EQ(sdk_status::kOk, identity.SetRational(Rational({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 4096)));
    RationalMatrix input = Rational({1, 1, 1, 0, 1, 0, 0, 0, 1}, 1);
    Denominator(input, 0) = Denominator(input, 1) = Denominator(input, 2) = 3;
    RationalMatrix output{};
    ASSERT_EQ(identity.MultiplyChecked(&input, &output, true), 0u);
    // 4096 / 3 rounds to 1365; the diagonal takes what keeps the row at 4096.
    EXPECT_EQ(Numerator(output, 0), 1366);
    EXPECT_EQ(Numerator(output, 1), 1365);
    EXPECT_EQ(Numerator(output, 2), 1365);
    EXPECT_EQ(Numerator(output, 4), 4096);
    EXPECT_EQ(Denominator(output, 5), 4096);

    SdkColorMatrix uneven;
    ASSERT_EQ(sdk_status::kOk, uneven.SetRational(Rational({4096, 0, 0, 0, 4096, 0, 0, 0, 4095}, 4096)));
    RationalMatrix untouched = Rational({9, 9, 9, 9, 9, 9, 9, 9, 9}, 9);
    const RationalMatrix before = untouched;
    EXPECT_EQ(uneven.MultiplyChecked(&input, &untouched, true), 0x6F18u);
    EXPECT_EQ(untouched, before);
    EXPECT_EQ(uneven.MultiplyChecked(&input, &untouched, false), 0u);
    RationalMatrix zero = Rational({0, 0, 0, 0, 1, 0, 0, 0, 1}, 1);
    Denominator(zero, 0) = 0;
    EXPECT_EQ(identity.MultiplyChecked(&zero, &output, true), 0x6403u);
    EXPECT_EQ(identity.MultiplyChecked(nullptr, &output, true), 0x410Du);
}

TEST(ColorMatrix, RationalMatrixHelpers)
{
    RationalMatrix unbalanced = Rational({4000, 50, 46, 10, 4000, 85, -4, 0, 4097}, 4096);
    // Sums 4096, 4095, 4093: row 1 gains 1 on its smallest entry, row 2 gains 3.
    EXPECT_EQ(BalanceRowSums(unbalanced), 0x6F18u);
    EXPECT_EQ(Numerator(unbalanced, 3), 11);
    EXPECT_EQ(Numerator(unbalanced, 6), -1);
    RationalMatrix close = Rational({4000, 50, 46, 10, 4000, 84, 0, 0, 4096}, 4096);
    EXPECT_EQ(BalanceRowSums(close), 0u);
    EXPECT_EQ(Numerator(close, 3), 12);

    const RationalMatrix identity = Rational({5, 0, 0, 0, 5, 0, 0, 0, 5}, 5);
    EXPECT_TRUE(IsRationalIdentity(identity));
    EXPECT_FALSE(IsRationalIdentity(Rational({5, 1, 0, 0, 5, 0, 0, 0, 5}, 5)));
    EXPECT_FALSE(IsRationalMatrixValid(nullptr));
    EXPECT_TRUE(IsRationalMatrixValid(&unbalanced));
    RationalMatrix zeroDenominator = identity;
    Denominator(zeroDenominator, 7) = 0;
    EXPECT_FALSE(IsRationalMatrixValid(&zeroDenominator));

    const RationalMatrix table[4] = {Rational({1, 0, 0, 0, 1, 0, 0, 0, 1}, 1), Rational({2, 0, 0, 0, 2, 0, 0, 0, 2}, 1),
                                     Rational({3, 0, 0, 0, 3, 0, 0, 0, 3}, 1),
                                     Rational({4, 0, 0, 0, 4, 0, 0, 0, 4}, 1)};
    int32_t index = -1;
    EXPECT_EQ(FindRationalMatrix(table, Rational({3, 0, 0, 0, 3, 0, 0, 0, 3}, 77), index), 0u);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(FindRationalMatrix(table, Rational({5, 0, 0, 0, 3, 0, 0, 0, 3}, 1), index), 0x6F13u);

    // diag(1/2) x [[1/4, 3/4, 0], ...] over the smaller first denominator (4).
    const RationalMatrix a = Rational({2, 0, 0, 0, 2, 0, 0, 0, 2}, 4);
    RationalMatrix b = Rational({1, 3, 0, 0, 4, 0, 0, 0, 4}, 4);
    RationalMatrix product{};
    ASSERT_EQ(MultiplyRationalMatrices(a.data(), b.data(), product.data(), 3), 0u);
    EXPECT_EQ(Numerator(product, 0), 1);  // 1/8 x 4 = 0.5 rounds away from zero
    EXPECT_EQ(Numerator(product, 1), 2);  // 3/8 x 4 = 1.5 -> 2
    EXPECT_EQ(Numerator(product, 4), 2);
    EXPECT_EQ(Denominator(product, 8), 4);
    EXPECT_EQ(MultiplyRationalMatrices(nullptr, b.data(), product.data(), 3), 0x410Du);
}
