// Lookup tables, table objects and tone curves: the worked cases of each operation and the
// curve builders against the reference models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raw_image/stages/SdkGammaTable.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkTableObject.h"
#include "raw_image/stages/SdkToneCurveBuilder.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

uint32_t PointOf(int32_t input, int32_t output)
{
    return static_cast<uint32_t>(static_cast<uint16_t>(input)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(output)) << 16);
}

SdkLut LutOver(int32_t width, int32_t rows, const std::vector<uint16_t>& table, int32_t mode = 0)
{
    SdkLut lut;
    lut.SetWidth(static_cast<uint16_t>(width));
    lut.SetRows(static_cast<uint16_t>(rows));
    lut.SetMode(mode);
    lut.SetTable(table);
    return lut;
}

TEST(Tables, ApplyTableClampsSignedSamplesIntoTheTable)
{
    const std::vector<uint16_t> table = {100, 200, 300, 400};
    std::vector<int16_t> plane = {-5, 0, 3, 4, 32767, 1};
    const SdkLut lut = LutOver(3, 2, table);
    ASSERT_EQ(lut.ApplyToPlane(plane.data()), 0u);
    EXPECT_EQ(plane, (std::vector<int16_t>{100, 100, 400, 400, 400, 200}));
    EXPECT_EQ(lut.ApplyTable(nullptr, table), 0x6F0Au);
    EXPECT_EQ(lut.ApplyTable(plane.data(), {}), 0x6F0Au);
    // A table of one entry is looked up with its own count, whatever the samples reach.
    const std::vector<uint16_t> one = {4095};
    std::vector<int16_t> samples = {0, 1, 2048, 4095};
    ASSERT_EQ(LutOver(2, 2, one).ApplyToPlane(samples.data()), 0u);
    EXPECT_EQ(samples, (std::vector<int16_t>(4, 4095)));
}

TEST(Tables, ModesPickThePlanesAndModeTwoTurnsEveryPlaneOperationOff)
{
    const std::vector<uint16_t> table = {7, 8, 9, 10};
    struct Case {
        int32_t mode;
        std::vector<int16_t> first, second, third;
    } cases[] = {
        {0, {10, 10}, {8, 9}, {7, 7}},
        {1, {3, 3}, {8, 9}, {0, 0}},
        {2, {3, 3}, {1, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> p1 = {3, 3}, p2 = {1, 2}, p3 = {0, 0};
        const SdkLut lut = LutOver(2, 1, table, c.mode);
        ASSERT_EQ(lut.ApplyToPlanes(p1.data(), p2.data(), p3.data()), 0u);
        EXPECT_EQ(p1, c.first) << "mode " << c.mode;
        EXPECT_EQ(p2, c.second) << "mode " << c.mode;
        EXPECT_EQ(p3, c.third) << "mode " << c.mode;
        std::vector<int16_t> shifted = {1, 2};
        ASSERT_EQ(sdk_status::kOk, lut.ShiftLeft(shifted.data(), 4));
        EXPECT_EQ(shifted, c.mode == 2 ? std::vector<int16_t>({1, 2}) : std::vector<int16_t>({16, 32}));
    }
}

TEST(Tables, RampsAreExactIncludingTheOneEntryTable)
{
    for (int32_t length : {1, 2, 4096, 4097}) {
        std::vector<uint16_t> table(static_cast<size_t>(length), 0xBEEF);
        SdkLut lut;
        ASSERT_EQ(lut.BuildRamp(table, 0xFFFF, 1.0f), 0u);
        EXPECT_EQ(lut.Table(), TableView<uint16_t>(table));
        EXPECT_EQ(table, refmodels::RefRamp(length, 0xFFFF, 1.0)) << length;
    }
    std::vector<uint16_t> half(11);
    SdkLut lut;
    ASSERT_EQ(sdk_status::kOk, lut.BuildRamp(half, 1000, 1.5f));
    EXPECT_EQ(half[4], 600);
    EXPECT_EQ(half[10], 1000) << "limited to the maximum";
}

TEST(Tables, ScalingAndEvaluation)
{
    std::vector<uint16_t> samples = {3, 1000, 65535};
    ASSERT_EQ(sdk_status::kOk, ScaleSamples(samples.data(), samples.size(), 1.0, 0));
    EXPECT_EQ(samples, (std::vector<uint16_t>{3, 1000, 65535}));
    ASSERT_EQ(sdk_status::kOk, ScaleSamples(samples.data(), samples.size(), 0.5, 0));
    EXPECT_EQ(samples, (std::vector<uint16_t>{2, 500, 32768}));
    std::vector<uint16_t> capped = {100, 200};
    ASSERT_EQ(sdk_status::kOk, SdkLut::ScaleRational(capped.data(), capped.size(), 3, 2, 1, 250));
    EXPECT_EQ(capped, (std::vector<uint16_t>{150, 250}));
    std::vector<int32_t> wide(2);
    ASSERT_EQ(sdk_status::kOk, SdkLut::ScaleToWide(capped.data(), wide.data(), 2, 2.5, 500));
    EXPECT_EQ(wide, (std::vector<int32_t>{375, 500}));

    const std::vector<uint16_t> table = {10, 20, 30, 40};
    EXPECT_DOUBLE_EQ(EvaluateTableAt(table, 2.5), 35.0);
    EXPECT_DOUBLE_EQ(EvaluateTableAt(table, 3.2), 40.0);
    EXPECT_DOUBLE_EQ(EvaluateTableAt(table, -0.5), 0.0);
    EXPECT_DOUBLE_EQ(EvaluateTableAt({}, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(EvaluateTableAt(TableView<uint16_t>(table).First(1), 0.5), 10.0) << "one entry is the last";
    const double in[3] = {0.0, 1.5, 9.0};
    double out[3] = {};
    EvaluateTableAt3(table, in, out);
    EXPECT_DOUBLE_EQ(out[0], 10.0);
    EXPECT_DOUBLE_EQ(out[1], 25.0);
    EXPECT_DOUBLE_EQ(out[2], 40.0);
}

TEST(Tables, MosaicTablesFollowTheSitesAndTheUnsignedFormClampsOnlyAbove)
{
    const std::vector<uint16_t> p = {1, 2, 3, 4}, q = {10, 20, 30, 40}, r = {100, 200, 300, 400};
    std::vector<int16_t> plane = {0, 1, 2, 3, -1, 9, 3, 2};
    SdkLut lut = LutOver(4, 2, p);
    std::vector<int16_t> signedPlane = plane;
    ASSERT_EQ(lut.ApplyMosaicTables(signedPlane.data(), p, q, r), 0u);
    EXPECT_EQ(signedPlane, (std::vector<int16_t>{10, 2, 30, 4, 100, 40, 400, 30}));
    std::vector<int16_t> unsignedPlane = plane;
    ASSERT_EQ(lut.ApplyMosaicTablesUnsigned(unsignedPlane.data(), p, q, r), 0u);
    EXPECT_EQ(unsignedPlane[4], 400) << "-1 read as 65535 takes the last entry";
    EXPECT_EQ(lut.ApplyMosaicTables(plane.data(), p, {}, r), 0x6F0Au);
    // Each table is clamped by its own count.
    std::vector<int16_t> shortQ = plane;
    ASSERT_EQ(lut.ApplyMosaicTables(shortQ.data(), p, TableView<uint16_t>(q).First(2), r), 0u);
    EXPECT_EQ(shortQ, (std::vector<int16_t>{10, 2, 20, 4, 100, 20, 400, 20}));
}

TEST(Tables, OffsetsAreClampedIntoTheirTablesAndTheSumsIntoRange)
{
    std::vector<int16_t> plane = {100, 100, 100, 100};
    const std::vector<int16_t> columns = {1, 2};
    const std::vector<int16_t> rows = {-200, 50};
    SdkLut lut = LutOver(2, 2, {}, 0);
    // First row 1 and column 1: the second row reads row entry 2, clamped to the last one.
    ASSERT_EQ(lut.AddOffsets(plane.data(), columns, rows, 140, 1, 1), 0u);
    EXPECT_EQ(plane, (std::vector<int16_t>{140, 140, 140, 140}));
    std::vector<int16_t> low = {100, 100, 100, 100};
    ASSERT_EQ(lut.AddOffsets(low.data(), {}, rows, 4095, 0, -3), 0u);
    EXPECT_EQ(low, (std::vector<int16_t>{0, 0, 0, 0})) << "negative first row reads entry 0";
    const std::vector<int16_t> before = low;
    ASSERT_EQ(lut.AddOffsets(low.data(), columns, {}, 4095, 0, 0), 0u);
    EXPECT_EQ(low, before) << "without row offsets nothing is added";

    std::vector<int32_t> wide = {10, 10, 99, 10, 10, 99};
    const std::vector<int32_t> wideColumns = {1, 2, 3};
    const std::vector<int32_t> wideRows = {5, 6};
    SdkLut wideLut = LutOver(3, 2, {}, 0);
    ASSERT_EQ(wideLut.AddOffsetsWide(wide.data(), wideColumns, wideRows, 1000, 0, 0, 1), 0u);
    EXPECT_EQ(wide, (std::vector<int32_t>{16, 17, 99, 17, 18, 99})) << "the gap samples stay";
}

// Four maps of two gains each (block 2 x 2 over a 4-column map): map k holds gains for the two
// blocks of the row.
TEST(Tables, GainMapsTakeTheFourMapsOfACellAndClampTheirIndex)
{
    const std::vector<uint16_t> maps = {128, 64,    // first map: odd columns of even rows
                                        256, 128,   // second: even columns of even rows
                                        384, 128,   // third: even columns of odd rows
                                        128, 512};  // fourth: odd columns of odd rows
    SdkLut lut = LutOver(4, 2, maps);
    std::vector<int16_t> plane(8, 100);
    ASSERT_EQ(lut.ApplyGainMap(plane.data(), 0, 0, 4095, 2, 2, 4, 1), 0u);
    EXPECT_EQ(plane, (std::vector<int16_t>{200, 100, 100, 50, 300, 100, 100, 400}));

    std::vector<int16_t> far(8, 100);
    ASSERT_EQ(lut.ApplyGainMap(far.data(), 0, 1000, 4095, 2, 2, 4, 1), 0u);
    EXPECT_EQ(far, (std::vector<int16_t>{100, 50, 100, 50, 100, 400, 100, 400}))
        << "indices past the map read its last gain";

    std::vector<int16_t> capped(8, 4000);
    ASSERT_EQ(lut.ApplyGainMap(capped.data(), 0, 0, 4095, 2, 2, 4, 2), 0u);
    EXPECT_EQ(capped[0], 4000) << "unit 2: gain 256 is 1.0";

    EXPECT_EQ(lut.ApplyGainMap(plane.data(), 0, 0, 4095, 2, 2, 4, 3), 0x6002u);
    EXPECT_EQ(lut.ApplyGainMap(plane.data(), 0, 0, 4095, 0, 2, 4, 1), 0x6F0Bu);
    SdkLut empty = LutOver(4, 2, {}, 0);
    std::vector<int16_t> eighths = {7, 8, 15, 16, 100, 0, 1, 2};
    ASSERT_EQ(empty.ApplyGainMap(eighths.data(), 0, 0, 10, 2, 2, 4, 3), 0u);
    EXPECT_EQ(eighths, (std::vector<int16_t>{1, 1, 2, 2, 10, 0, 0, 0}));

    const std::vector<int32_t> source(8, 400);
    std::vector<int16_t> destination(10, -1);
    lut.SetMode(2);
    ASSERT_EQ(lut.ApplyGainMapWide(source.data(), destination.data(), 0, 0, 150, 2, 2, 4, 2, 1), 0u);
    EXPECT_EQ(destination[7], 150) << "off: samples shifted by the unit's bits and limited";
    EXPECT_EQ(destination[8], -1);
    EXPECT_EQ(lut.ApplyGainMapWide(source.data(), destination.data(), 0, 0, 150, 2, 2, 4, 6, 1), 0x6002u);
}

TEST(Tables, TableObjectsRefuseBadTables)
{
    uint16_t table[4] = {};
    SdkTableObject object;
    EXPECT_TRUE(object.IsReady());
    EXPECT_FALSE(object.IsShared());
    EXPECT_EQ(object.SetTable(table, 3, 10), 0x6401u);
    EXPECT_EQ(object.SetTable(table, 0, 10), 0x6401u);
    EXPECT_EQ(object.SetTable(nullptr, 4, 10), 0x6401u);
    EXPECT_EQ(object.SetTable(table, 4, 10), 0u);
    EXPECT_TRUE(object.IsReady());
}

TEST(ToneCurves, GammaCurvesCapTheirEntriesAndMatchTheModel)
{
    struct Case {
        int32_t mode;
        int32_t requested;
        int32_t built;
    } cases[] = {{0, 10000, 9600}, {0, 4095, 4095}, {1, 10000, 5600}, {2, 10000, 6800}, {7, 10000, 5600}, {2, -3, 0}};
    for (const Case& c : cases) {
        std::vector<uint16_t> table(0x8000, 0xBEEF);
        uint16_t built = 0;
        ASSERT_EQ(BuildGammaCurve(c.mode, table.data(), 0x8000, c.requested, built), 0u);
        EXPECT_EQ(built, c.built);
        int32_t modelBuilt = 0;
        EXPECT_EQ(table, refmodels::RefGammaCurve(c.mode, 0x8000, c.requested, modelBuilt)) << "mode " << c.mode;
        if (c.built > 0) {
            EXPECT_EQ(table[static_cast<size_t>(c.built)], 4095);
        }
    }
    std::vector<uint16_t> small(100, 0xBEEF);
    uint16_t built = 0;
    ASSERT_EQ(sdk_status::kOk, BuildGammaCurve(0, small.data(), 100, 10000, built));
    EXPECT_EQ(built, 9600) << "it reports what it would build even when the table is shorter";
    uint16_t unused = 0;
    EXPECT_EQ(BuildGammaCurve(0, nullptr, 10, 10, unused), 0x6404u);
}

TEST(ToneCurves, FilmCurvesPassThroughTheirPoints)
{
    // The tone points of the first camera line, the stop capped at 4095.
    const uint32_t a = PointOf(25, 19), b = PointOf(1, 1), c = PointOf(0, 0), d = PointOf(1995, 2277),
                   e = PointOf(4095, 4095);
    std::vector<uint16_t> table(0x8000, 0xBEEF);
    ASSERT_EQ(BuildFilmCurve(table.data(), 0x8000, 4095, a, b, c, d, e), 0u);
    EXPECT_EQ(table, refmodels::RefFilmCurve(0x8000, 4095, a, b, d, e));
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(table[25], 19);
    EXPECT_EQ(table[1995], 2277);
    EXPECT_EQ(table[4095], 4095);
    EXPECT_EQ(table[0x7FFF], 4095);

    std::vector<uint16_t> late(4096, 0xBEEF);
    ASSERT_EQ(BuildFilmCurve(late.data(), 4096, 4000, PointOf(200, 150), PointOf(100, 50), 0, PointOf(2000, 3000),
                             PointOf(3000, 4000)),
              0u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(late[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(late[100], 50);
    EXPECT_EQ(late[3000], 4000);
    EXPECT_EQ(BuildFilmCurve(nullptr, 10, 10, a, b, c, d, e), 0x6404u);

    // Points past the table are never written beyond it.
    std::vector<uint16_t> shortTable(64, 0xBEEF);
    shortTable.resize(80, 0x1234);
    ASSERT_EQ(BuildFilmCurve(shortTable.data(), 64, 4095, a, b, c, d, e), 0u);
    EXPECT_EQ(shortTable[64], 0x1234);
}

TEST(ToneCurves, GammaTablesMatchTheModelAndRefuseWhatCannotBeBuilt)
{
    for (double gamma : {1.0, 1.35, 1.8, 2.2}) {
        std::vector<uint16_t> table(4096);
        SdkGammaTable object;
        ASSERT_EQ(object.SetTable(table.data(), 4096, 0xFFFF), 0u);
        object.SetGamma(gamma);
        ASSERT_EQ(object.Build(), 0u);
        EXPECT_EQ(table, refmodels::RefGammaTable(4096, 0xFFFF, gamma)) << gamma;
        EXPECT_EQ(table[4095], 0xFFFF);
    }
    std::vector<uint16_t> table(4096);
    SdkGammaTable object;
    EXPECT_EQ(object.Build(), 0x6404u);
    ASSERT_EQ(sdk_status::kOk, object.SetTable(table.data(), 4096, 0xFFFF));
    for (double gamma : {0.0, -1.8, std::nan("")}) {
        object.SetGamma(gamma);
        EXPECT_EQ(object.Build(), 0x6404u) << gamma;
    }
}

}  // namespace
