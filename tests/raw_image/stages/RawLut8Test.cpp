// Unpacking 8-bit companded codes: balance gains, the drifting black level and its row steps,
// the zero-run extension, thumbnails and the mosaic means, against the reference models.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "raw_image/stages/SdkRawLut8.h"
#include "sim/rawgen/Pcg32.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using Compand = std::array<uint16_t, 256>;

// The curve the family-0 files of the generator carry: a run of zeros at its start.
Compand CurveOfFiles()
{
    Compand curve{};
    for (int code = 0; code < 256; ++code)
        curve[static_cast<size_t>(code)] = rawgen::Family0CurveValue(static_cast<uint8_t>(code));
    return curve;
}

Compand Linear(uint16_t top)
{
    Compand curve{};
    for (int code = 0; code < 256; ++code) curve[static_cast<size_t>(code)] = static_cast<uint16_t>(code * top / 255);
    return curve;
}

std::vector<uint8_t> SeededCodes(size_t count, uint64_t seed)
{
    rawgen::Pcg32 random(seed);
    std::vector<uint8_t> codes(count);
    for (uint8_t& code : codes) code = static_cast<uint8_t>(random.Below(256));
    return codes;
}

std::vector<int16_t> Unpack(SdkRawLut8& lut, const std::vector<uint8_t>& codes, int32_t width, int32_t first,
                            int32_t rows)
{
    std::vector<int16_t> samples(static_cast<size_t>(width) * rows, -1);
    EXPECT_EQ(sdk_status::kOk, lut.SetRowLength(width));
    EXPECT_EQ(lut.Unpack(codes.data(), samples.data(), first, rows), 0u);
    return samples;
}

TEST(RawLut8, NeutralValuesGiveGainsByTheLargestAndRescaleToFullScale)
{
    const Compand full = Linear(4095);
    SdkRawLut8 lut;
    ASSERT_EQ(sdk_status::kOk, lut.Setup(0, full, 64, 48));
    ASSERT_EQ(lut.SetGains(100, 200, 400), 0u);
    // Gains 1024, 512 and 256 for colour 2, green and colour 3.
    EXPECT_EQ(lut.Master(0).entries[10], std::min(32767, full[10] * 1024 / 256));
    EXPECT_EQ(lut.Master(1).entries[10], full[10] * 512 / 256);
    EXPECT_EQ(lut.Master(2).entries[255], 4095);
    EXPECT_EQ(lut.Master(0).entries[255], 16380);

    const Compand dim = Linear(2047);
    ASSERT_EQ(sdk_status::kOk, lut.Setup(0, dim, 64, 48));
    ASSERT_EQ(lut.SetGains(100, 200, 400), 0u);
    EXPECT_EQ(lut.Master(2).entries[255], 2047 * (256 * 4095 / 2047) / 256) << "rescaled so code 255 reaches 4095";
    ASSERT_EQ(sdk_status::kOk, lut.BuildGreyTable());
    EXPECT_EQ(lut.Master(1).entries[255], 2047 * (0xFFF00 / 2047) / 256);

    // Tables of the reference agree on every entry.
    for (const std::array<uint16_t, 3>& neutral :
         {std::array<uint16_t, 3>{145, 233, 97}, std::array<uint16_t, 3>{240, 240, 240},
          std::array<uint16_t, 3>{0, 5, 5}, std::array<uint16_t, 3>{40000, 100, 1}}) {
        const Compand curve = CurveOfFiles();
        ASSERT_EQ(sdk_status::kOk, lut.Setup(3, curve, 64, 4000));
        ASSERT_EQ(lut.SetGains(neutral[0], neutral[1], neutral[2]), 0u);
        const refmodels::DriftTables model = refmodels::RefBalanceTables(curve, 3, 4000, neutral);
        for (int colour = 0; colour < 3; ++colour) {
            for (int code = 0; code < 256; ++code)
                ASSERT_EQ(lut.Master(colour).entries[static_cast<size_t>(code)], model.entries[colour][code])
                    << colour << " " << code;
            EXPECT_EQ(lut.Master(colour).rowStep, model.rowStep[colour]);
        }
    }
}

TEST(RawLut8, LevelsAndRowSteps)
{
    const Compand full = Linear(4095);
    SdkRawLut8 lut;
    ASSERT_EQ(sdk_status::kOk, lut.Setup(300, full, 8, 4000));
    EXPECT_EQ(lut.Level(), 255);
    ASSERT_EQ(sdk_status::kOk, lut.Setup(0, full, 8, 4000));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(100, 100, 100));
    EXPECT_EQ(lut.Master(1).rowStep, 0xFFFFu);

    // Level 16 at unit gain over 4000 rows: one unit every 250 rows.
    ASSERT_EQ(sdk_status::kOk, lut.Setup(16, full, 2, 4000));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(100, 100, 100));
    ASSERT_EQ(lut.Master(1).rowStep, 250u);
    const uint8_t code = 100;
    const int16_t full100 = static_cast<int16_t>(lut.Master(1).entries[code]);
    std::vector<uint8_t> codes(2 * 1000, code);
    ASSERT_EQ(sdk_status::kOk, lut.SetMode(1));
    struct Case {
        int32_t row;
        int16_t loss;
    } cases[] = {{0, 0}, {250, 0}, {251, 1}, {500, 1}, {501, 2}, {998, 3}};
    for (const Case& c : cases) {
        const std::vector<int16_t> samples = Unpack(lut, codes, 2, c.row & ~1, 2);
        EXPECT_EQ(samples[static_cast<size_t>((c.row & 1) * 2)], full100 - c.loss) << "row " << c.row;
    }
}

TEST(RawLut8, AZeroRunAtTheCurvesStartIsLiftedByTheLevel)
{
    const Compand curve = CurveOfFiles();  // codes 0 to 3 are 0, code 4 is 1, code 5 is 1
    SdkRawLut8 lut;
    ASSERT_EQ(sdk_status::kOk, lut.Setup(1, curve, 2, 10));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(100, 100, 100));
    for (int code = 0; code <= 3; ++code)
        EXPECT_EQ(lut.Master(1).entries[static_cast<size_t>(code)], 2 * 256 * 4095 / 4095 / 256) << code;
    ASSERT_EQ(sdk_status::kOk, lut.Setup(0, curve, 2, 10));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(100, 100, 100));
    EXPECT_EQ(lut.Master(1).entries[3], 0) << "no level, no lift";

    Compand zeroAtStartOnly = Linear(4095);
    ASSERT_EQ(sdk_status::kOk, lut.Setup(5, zeroAtStartOnly, 2, 10));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(100, 100, 100));
    EXPECT_EQ(lut.Master(1).entries[0], 0) << "a single zero stays";
}

TEST(RawLut8, UnpackFromAnyEvenRowEqualsTheSameRowsUnpackedFromRowZero)
{
    const Compand curve = CurveOfFiles();
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{66, 50}}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            const std::vector<uint8_t> codes = SeededCodes(static_cast<size_t>(width) * 1100, seed);
            SdkRawLut8 lut;
            ASSERT_EQ(sdk_status::kOk, lut.Setup(static_cast<int32_t>(seed * 9), curve, width, 1100));
            ASSERT_EQ(sdk_status::kOk, lut.SetGains(145, 233, 97));
            const refmodels::DriftTables tables =
                refmodels::RefBalanceTables(curve, int32_t(seed * 9), 1100, {145, 233, 97});
            for (int32_t mode : {0, 1}) {
                ASSERT_EQ(sdk_status::kOk, lut.SetMode(mode));
                const std::vector<int16_t> all = Unpack(lut, codes, width, 0, 1100);
                ASSERT_EQ(all, refmodels::RefUnpackRows(tables, codes, width, 0, 1100, mode == 0)) << seed;
                const std::vector<uint8_t> tail(codes.begin() + static_cast<ptrdiff_t>(width) * 1000, codes.end());
                const std::vector<int16_t> part = Unpack(lut, tail, width, 1000, 100);
                ASSERT_EQ(part, std::vector<int16_t>(all.begin() + static_cast<ptrdiff_t>(width) * 1000, all.end()));
                (void)height;
            }
        }
    }
}

TEST(RawLut8, OtherModesCopyOrShiftAndBadCallsAreRefused)
{
    SdkRawLut8 lut;
    const Compand curve = Linear(4095);
    ASSERT_EQ(sdk_status::kOk, lut.Setup(0, curve, 4, 2));
    const std::vector<uint8_t> codes = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int16_t> samples(8, 0);
    ASSERT_EQ(sdk_status::kOk, lut.SetMode(3));
    ASSERT_EQ(lut.Unpack(codes.data(), samples.data(), 0, 2), 0u);
    EXPECT_EQ(samples[1], 0x200);
    std::vector<int16_t> copied(4, 0);
    ASSERT_EQ(sdk_status::kOk, lut.SetMode(2));
    ASSERT_EQ(sdk_status::kOk, lut.SetRowLength(2));
    ASSERT_EQ(lut.Unpack(codes.data(), copied.data(), 0, 2), 0u);
    EXPECT_EQ(copied[0], 0x0201);
    ASSERT_EQ(sdk_status::kOk, lut.SetMode(4));
    EXPECT_EQ(lut.Unpack(codes.data(), samples.data(), 0, 2), 0x6F0Bu);
    ASSERT_EQ(sdk_status::kOk, lut.SetMode(0));
    EXPECT_EQ(lut.Unpack(nullptr, samples.data(), 0, 2), 0x6601u);
    EXPECT_EQ(lut.UnpackThumbnailGrey(codes.data(), nullptr, 0, 2, 1), 0x6601u);

    SdkRawLut8 bare;
    EXPECT_FALSE(bare.IsReady());
    EXPECT_EQ(bare.SetGains(1, 2, 3), 0x6F0Au) << "no companding table";
    ASSERT_EQ(sdk_status::kOk, bare.Setup(0, TableView<uint16_t>(curve).First(100), 4, 2));
    EXPECT_EQ(bare.BuildGreyTable(), 0x6F0Au) << "a curve shorter than 256 entries counts as none";

    // An odd row length unpacks whole rows and writes nothing past them.
    std::vector<int16_t> odd(6 + 1, 77);
    ASSERT_EQ(sdk_status::kOk, lut.SetMode(0));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(1, 1, 1));
    ASSERT_EQ(sdk_status::kOk, lut.SetRowLength(3));
    ASSERT_EQ(lut.Unpack(codes.data(), odd.data(), 0, 2), 0u);
    EXPECT_EQ(odd[6], 77);
}

TEST(RawLut8, ThumbnailsTakeCeilOfTheRowOverTheStepCodesPerRow)
{
    const Compand curve = CurveOfFiles();
    SdkRawLut8 lut;
    ASSERT_EQ(sdk_status::kOk, lut.Setup(4, curve, 20, 40));
    ASSERT_EQ(sdk_status::kOk, lut.SetGains(145, 233, 97));
    const refmodels::DriftTables tables = refmodels::RefBalanceTables(curve, 4, 40, {145, 233, 97});
    EXPECT_EQ(SdkRawLut8::ThumbnailCodes(20, 40, 8), 3u * 5u);
    const std::vector<uint8_t> codes2 = SeededCodes(15, 1), codesG = SeededCodes(15, 2), codes3 = SeededCodes(15, 3);
    std::vector<int16_t> out2(16, -7), outG(16, -7), out3(16, -7);
    ASSERT_EQ(lut.UnpackThumbnailRgb(codes2.data(), codesG.data(), codes3.data(), out2.data(), outG.data(), out3.data(),
                                     0, 40, 8),
              0u);
    for (int i = 0; i < 15; ++i) {
        const int64_t row = i / 3 * 8;
        EXPECT_EQ(out2[static_cast<size_t>(i)],
                  refmodels::RefTableValue(tables, 0, codes2[static_cast<size_t>(i)], row));
        EXPECT_EQ(outG[static_cast<size_t>(i)],
                  refmodels::RefTableValue(tables, 1, codesG[static_cast<size_t>(i)], row));
        EXPECT_EQ(out3[static_cast<size_t>(i)],
                  refmodels::RefTableValue(tables, 2, codes3[static_cast<size_t>(i)], row));
    }
    EXPECT_EQ(out2[15], -7) << "nothing past the codes of the grid";
    std::vector<int16_t> grey(16, -7);
    ASSERT_EQ(lut.UnpackThumbnailGrey(codesG.data(), grey.data(), 0, 40, 8), 0u);
    EXPECT_EQ(std::vector<int16_t>(grey.begin(), grey.begin() + 15),
              std::vector<int16_t>(outG.begin(), outG.begin() + 15));
}

TEST(RawLut8, MosaicMeansOverWholeCells)
{
    // Rows of 6 samples; the rectangle covers columns 2 to 5 of 4 rows.
    std::vector<int16_t> samples(6 * 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const bool green = ((r + c - 2) & 1) == 0;
            samples[static_cast<size_t>(r * 6 + c)] =
                static_cast<int16_t>(green ? 1000 + r : ((r & 1) ? 300 : 700 + c));
        }
    }
    double means[3];
    MeanCfaRectValues(samples.data(), 6, 4, 2, 4, means);
    EXPECT_DOUBLE_EQ(means[0], (703 + 705 + 703 + 705) / 4.0);
    EXPECT_DOUBLE_EQ(means[1], (1000 * 2 + 1001 * 2 + 1002 * 2 + 1003 * 2) / 8.0);
    EXPECT_DOUBLE_EQ(means[2], 300.0);
    const std::array<double, 3> model = refmodels::RefMeanCfaRect(samples, 6, 4, 2, 4);
    EXPECT_DOUBLE_EQ(model[0], means[0]);
    uint16_t c2 = 0, g = 0, c3 = 0;
    MeanCfaRect(samples.data(), 6, 4, 2, 4, c2, g, c3);
    EXPECT_EQ(c2, 704);
    EXPECT_EQ(g, 1001);
    EXPECT_EQ(c3, 300);
    MeanCfaRect(samples.data(), 6, 1, 2, 1, c2, g, c3);
    EXPECT_EQ(c2 + g + c3, 0) << "no whole cell: zeros, nothing divided by zero";
}

}  // namespace
