#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaInterpolateC.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using refmodels::Colours;

// The planes a band needs, sized exactly, and what Process handed back.
struct BandRun {
    std::vector<int16_t> plane1, plane2, plane3;
    int16_t* out1 = nullptr;
    int16_t* out2 = nullptr;
    int16_t* out3 = nullptr;
    SdkStatus status = sdk_status::kOk;

    Colours Outputs(int32_t rows, int32_t width) const
    {
        const size_t n = static_cast<size_t>(rows) * width;
        return {{out1, out1 + n}, {out2, out2 + n}, {out3, out3 + n}};
    }
};

// Runs the band of `rows` rows that starts at raster row `bandRow` of a raster `width` wide.
BandRun RunBand(SdkCfaFilter& stage, std::vector<int16_t>& raster, int32_t bandRow, int32_t rows, int32_t width)
{
    BandRun run;
    run.plane1.assign(static_cast<size_t>(rows + 2) * width, 0x2A2A);
    run.plane2.assign(static_cast<size_t>(rows + 1) * width, 0x2A2A);
    run.plane3.assign(static_cast<size_t>(rows + 1) * width, 0x2A2A);
    int16_t* band = raster.data() + static_cast<ptrdiff_t>(bandRow) * width;
    EXPECT_EQ(sdk_status::kOk, stage.SetBuffers(band - 3 * width, band, band + static_cast<ptrdiff_t>(rows) * width,
                                                run.plane1.data(), run.plane2.data(), run.plane3.data(),
                                                static_cast<int16_t>(rows), static_cast<int16_t>(width), 0));
    run.status = stage.Process(run.out1, run.out2, run.out3);
    return run;
}

refmodels::BandModel Model(const std::vector<int16_t>& raster, int32_t bandRow, int32_t rows, int32_t width,
                           int32_t mode)
{
    refmodels::BandModel model;
    model.raster = &raster;
    model.bandRow = bandRow;
    model.rows = rows;
    model.width = width;
    model.mode = mode;
    return model;
}

std::vector<rawgen::Mosaic> Scenes(stagetest::SceneSize size)
{
    std::vector<rawgen::Mosaic> scenes;
    for (uint64_t seed = 1; seed <= 3; ++seed) scenes.push_back(stagetest::Scene(size, seed));
    for (rawgen::SceneTile tile : stagetest::EveryTile()) scenes.push_back(stagetest::StructuredScene(size, tile, 5));
    return scenes;
}

void ExpectSameColours(const Colours& expected, const Colours& actual)
{
    ASSERT_EQ(expected.green, actual.green);
    ASSERT_EQ(expected.colour2, actual.colour2);
    ASSERT_EQ(expected.colour3, actual.colour3);
}

TEST(CfaInterpolate, AAndBGiveTheReferenceBytesForEveryKernelAndThreadCount)
{
    const int16_t thresholds[] = {0, 40, 300, 32767};
    for (const stagetest::SceneSize size : stagetest::BandSizes()) {
        const int32_t rows = static_cast<int32_t>(size.height) - 6, width = static_cast<int32_t>(size.width);
        for (rawgen::Mosaic& scene : Scenes(size)) {
            for (int32_t mode : {0, 1}) {
                Colours expectedA;
                ASSERT_EQ(0u, refmodels::RefInterpolateA(Model(scene.samples, 3, rows, width, mode), expectedA));
                std::vector<Colours> expectedB(std::size(thresholds));
                for (size_t t = 0; t < std::size(thresholds); ++t)
                    ASSERT_EQ(0u, refmodels::RefInterpolateB(Model(scene.samples, 3, rows, width, mode), thresholds[t],
                                                             expectedB[t]));
                for (const stagetest::Way& way : stagetest::EveryWay()) {
                    SCOPED_TRACE(way.name + ", mode " + std::to_string(mode));
                    SdkCfaInterpolateA a;
                    a.SetExecution(way.execution);
                    ASSERT_EQ(sdk_status::kOk, a.SetOutputMode(mode));
                    BandRun run = RunBand(a, scene.samples, 3, rows, width);
                    ASSERT_EQ(0u, run.status);
                    ExpectSameColours(expectedA, run.Outputs(rows, width));
                    for (size_t t = 0; t < std::size(thresholds); ++t) {
                        SdkCfaInterpolateB b;
                        b.SetExecution(way.execution);
                        ASSERT_EQ(sdk_status::kOk, b.SetOutputMode(mode));
                        EXPECT_EQ(0u, b.SetFlatThreshold(thresholds[t]));
                        run = RunBand(b, scene.samples, 3, rows, width);
                        ASSERT_EQ(0u, run.status);
                        ExpectSameColours(expectedB[t], run.Outputs(rows, width));
                    }
                }
            }
        }
    }
}

TEST(CfaInterpolate, CGivesTheReferenceBytesStripAfterStrip)
{
    const std::pair<int32_t, int32_t> thresholds[] = {{0, 0}, {120, 60}, {100000, 100000}};
    for (const stagetest::SceneSize size : stagetest::BandSizes()) {
        // Three consecutive bands of 14 rows in one raster, as a render's strips.
        const int32_t rows = 14, width = static_cast<int32_t>(size.width);
        for (uint64_t seed : {1u, 2u}) {
            rawgen::Mosaic scene = stagetest::Scene({size.width, 3 * rows + 6}, seed);
            for (auto [horizontal, vertical] : thresholds) {
                for (int32_t mode : {0, 1}) {
                    refmodels::RefInterpolateC reference(horizontal, vertical);
                    std::vector<Colours> expected(3);
                    for (int32_t band = 0; band < 3; ++band)
                        ASSERT_EQ(0u, reference.Band(Model(scene.samples, 3 + band * rows, rows, width, mode),
                                                     expected[band]));
                    for (const stagetest::Way& way : stagetest::EveryWay()) {
                        SCOPED_TRACE(way.name + ", thresholds " + std::to_string(horizontal));
                        SdkCfaInterpolateC c;
                        c.SetExecution(way.execution);
                        ASSERT_EQ(sdk_status::kOk, c.SetOutputMode(mode));
                        ASSERT_EQ(sdk_status::kOk, c.SetHorizontalThreshold(horizontal));
                        ASSERT_EQ(sdk_status::kOk, c.SetVerticalThreshold(vertical));
                        for (int32_t band = 0; band < 3; ++band) {
                            BandRun run = RunBand(c, scene.samples, 3 + band * rows, rows, width);
                            ASSERT_EQ(0u, run.status);
                            ExpectSameColours(expected[band], run.Outputs(rows, width));
                        }
                    }
                }
            }
        }
    }
}

TEST(CfaInterpolate, CColumnTrendsCarryOverAndRestartWhenABandIsWider)
{
    const int32_t rows = 10;
    rawgen::Mosaic narrow = stagetest::Scene({32, 2 * rows + 6}, 21, 80);
    rawgen::Mosaic wide = stagetest::Scene({40, rows + 6}, 22, 80);
    SdkCfaInterpolateC c;
    ASSERT_EQ(sdk_status::kOk, c.SetOutputMode(1));
    ASSERT_EQ(sdk_status::kOk, c.SetHorizontalThreshold(50));
    ASSERT_EQ(sdk_status::kOk, c.SetVerticalThreshold(50));
    ASSERT_EQ(0u, RunBand(c, narrow.samples, 3, rows, 32).status);
    EXPECT_EQ(32, c.TrendCapacity());
    const std::vector<int32_t> trendsAfterFirst(c.ColumnTrends(), c.ColumnTrends() + 32);
    EXPECT_TRUE(std::any_of(trendsAfterFirst.begin(), trendsAfterFirst.end(), [](int32_t t) { return t != 0; }));

    // The second strip starts from the first strip's trends: a fresh stage gives other greens.
    const BandRun carried = RunBand(c, narrow.samples, 3 + rows, rows, 32);
    SdkCfaInterpolateC fresh;
    ASSERT_EQ(sdk_status::kOk, fresh.SetOutputMode(1));
    ASSERT_EQ(sdk_status::kOk, fresh.SetHorizontalThreshold(50));
    ASSERT_EQ(sdk_status::kOk, fresh.SetVerticalThreshold(50));
    const BandRun restarted = RunBand(fresh, narrow.samples, 3 + rows, rows, 32);
    EXPECT_NE(carried.Outputs(rows, 32).green, restarted.Outputs(rows, 32).green);

    // A wider band gets a new buffer and trends from 0: the same bytes as a fresh stage.
    const BandRun widened = RunBand(c, wide.samples, 3, rows, 40);
    EXPECT_EQ(40, c.TrendCapacity());
    SdkCfaInterpolateC first;
    ASSERT_EQ(sdk_status::kOk, first.SetOutputMode(1));
    ASSERT_EQ(sdk_status::kOk, first.SetHorizontalThreshold(50));
    ASSERT_EQ(sdk_status::kOk, first.SetVerticalThreshold(50));
    const BandRun expected = RunBand(first, wide.samples, 3, rows, 40);
    EXPECT_EQ(expected.Outputs(rows, 40).green, widened.Outputs(rows, 40).green);
    EXPECT_EQ(expected.Outputs(rows, 40).colour2, widened.Outputs(rows, 40).colour2);
}

TEST(CfaInterpolate, FlatMosaicGivesItsValueInModeOneAndZeroDifferencesInModeZero)
{
    std::vector<int16_t> raster(16 * 18, 1500);
    std::vector<std::function<std::unique_ptr<SdkCfaInterpolateA>()>> makers = {
        [] { return std::make_unique<SdkCfaInterpolateA>(); },
        [] {
            auto b = std::make_unique<SdkCfaInterpolateB>();
            EXPECT_EQ(sdk_status::kOk, b->SetFlatThreshold(0));
            return b;
        },
        [] {
            auto c = std::make_unique<SdkCfaInterpolateC>();
            EXPECT_EQ(sdk_status::kOk, c->SetHorizontalThreshold(0));
            EXPECT_EQ(sdk_status::kOk, c->SetVerticalThreshold(0));
            return c;
        }};
    for (auto& make : makers) {
        for (int32_t mode : {0, 1}) {
            std::unique_ptr<SdkCfaInterpolateA> stage = make();
            ASSERT_EQ(sdk_status::kOk, stage->SetOutputMode(mode));
            const BandRun run = RunBand(*stage, raster, 3, 12, 16);
            ASSERT_EQ(0u, run.status);
            const Colours out = run.Outputs(12, 16);
            EXPECT_EQ(std::vector<int16_t>(12 * 16, 1500), out.green);
            EXPECT_EQ(std::vector<int16_t>(12 * 16, mode == 1 ? 1500 : 0), out.colour2);
            EXPECT_EQ(std::vector<int16_t>(12 * 16, mode == 1 ? 1500 : 0), out.colour3);
        }
    }
}

TEST(CfaInterpolate, BAtThresholdZeroPicksTheRoundedVerticalPredictorWhereDvIsSmallerAndHorizontalOnTies)
{
    const int32_t width = 12, rows = 12;
    auto check = [&](std::vector<int16_t>& raster, int32_t y, int32_t x, int16_t green) {
        Colours expected;
        ASSERT_EQ(0u, refmodels::RefInterpolateB(Model(raster, 3, rows, width, 0), 0, expected));
        SdkCfaInterpolateB b;
        ASSERT_EQ(sdk_status::kOk, b.SetFlatThreshold(0));
        const BandRun run = RunBand(b, raster, 3, rows, width);
        ASSERT_EQ(0u, run.status);
        ExpectSameColours(expected, run.Outputs(rows, width));
        EXPECT_EQ(green, run.Outputs(rows, width).green[static_cast<size_t>(y) * width + x]);
    };
    // A horizontal edge (band rows 0 to 5 dark) over a texture along the rows. At (2, 5), in the
    // dark part, DH = 4 and DV = 0: vertical, ((202 + 202 + 1) >> 1) + (0 >> 2) = 202, where the
    // horizontal predictor would give 201.
    std::vector<int16_t> edge(static_cast<size_t>(rows + 6) * width);
    for (int32_t y = 0; y < rows + 6; ++y) {
        for (int32_t x = 0; x < width; ++x)
            edge[static_cast<size_t>(y) * width + x] = static_cast<int16_t>((y < 9 ? 200 : 1000) + (x % 3));
    }
    check(edge, 2, 5, 202);
    // Across the edge at (6, 5): DH = 4, DV = 1600: horizontal, ((1001 + 1000 + 1) >> 1) + (3 >> 2).
    check(edge, 6, 5, 1001);

    // DH = |110 - 100| + 4 = DV = 0 + 14 at (4, 5): the tie takes the horizontal predictor,
    // ((110 + 100 + 1) >> 1) + (4 >> 2) = 106 (the vertical one would give 103).
    std::vector<int16_t> tie(static_cast<size_t>(rows + 6) * width, 100);
    auto at = [&](int32_t y, int32_t x) -> int16_t& { return tie[static_cast<size_t>(y + 3) * width + x]; };
    at(4, 4) = 110;
    at(4, 3) = 98;
    at(4, 7) = 98;
    at(2, 5) = 93;
    at(6, 5) = 93;
    check(tie, 4, 5, 106);
}

TEST(CfaInterpolate, BandsThatAreTooSmallOrOddAreRefusedInOrderWithOutputsSet)
{
    std::vector<int16_t> raster(16 * 16, 800);
    std::vector<int16_t> plane(16 * 16);
    const int16_t* band = raster.data() + 3 * 16;
    struct Case {
        const char* name;
        bool nullRows;
        int32_t workRows;
        int32_t width;
        SdkStatus status;
    };
    const Case cases[] = {{"null rows", true, 6, 8, sdk_status::kMissingMosaicRows},
                          {"4 work rows", false, 4, 8, sdk_status::kTooFewSamples},
                          {"7 work rows", false, 7, 8, sdk_status::kOddMosaicRows},
                          {"width 4", false, 6, 4, sdk_status::kTooFewSamples},
                          {"width 7", false, 6, 7, sdk_status::kOddMosaicWidth},
                          {"null and small", true, 4, 4, sdk_status::kMissingMosaicRows}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkCfaInterpolateA a;
        SdkCfaInterpolateB b;
        const int16_t* above = c.nullRows ? nullptr : band - 3 * 16;
        EXPECT_EQ(c.status, a.ExtractGreen(above, band, band + 160, plane.data(), c.workRows, c.width));
        EXPECT_EQ(c.status, a.InterpolateGreen(above, band, band + 160, plane.data(), c.workRows, c.width));
        EXPECT_EQ(c.status, b.InterpolateGreen(above, band, band + 160, plane.data(), c.workRows, c.width));
    }

    // A band of 4 rows gets through the green steps (6 work rows) and fails in the colours.
    SdkCfaInterpolateB b;
    SdkCfaInterpolateC c;
    for (SdkCfaInterpolateA* stage : {static_cast<SdkCfaInterpolateA*>(&b), static_cast<SdkCfaInterpolateA*>(&c)}) {
        const BandRun run = RunBand(*stage, raster, 3, 4, 16);
        EXPECT_EQ(0x6F04u, run.status);
        EXPECT_EQ(run.plane1.data() + 16, run.out1);
        EXPECT_EQ(run.plane2.data(), run.out2);
        EXPECT_EQ(run.plane3.data() + 16, run.out3);
        EXPECT_EQ(800, run.plane1[16 + 5]) << "the green steps ran";
    }
}

TEST(CfaInterpolate, SettersEachMemberDoesNotTakeAnswerNotSupported)
{
    SdkCfaInterpolateA a;
    SdkCfaInterpolateB b;
    SdkCfaInterpolateC c;
    EXPECT_EQ(0x4118u, a.SetStep(1));
    EXPECT_EQ(0x4118u, a.SetFlatThreshold(3));
    EXPECT_EQ(0x4118u, a.SetHorizontalThreshold(3));
    EXPECT_EQ(0u, b.SetFlatThreshold(3));
    EXPECT_EQ(0x4118u, b.SetVerticalThreshold(3));
    EXPECT_EQ(0u, c.SetHorizontalThreshold(3));
    EXPECT_EQ(0u, c.SetVerticalThreshold(3));
    EXPECT_EQ(0x4118u, c.SetFlatThreshold(3));
    EXPECT_EQ(0x4118u, c.SetStep(2));
    for (SdkCfaInterpolateA* stage : {&a, static_cast<SdkCfaInterpolateA*>(&b), static_cast<SdkCfaInterpolateA*>(&c)})
        EXPECT_EQ(0u, stage->SetOutputMode(1));
}

TEST(CfaInterpolate, PassThroughHandsBackTheBandUnchanged)
{
    std::vector<int16_t> raster(12 * 14);
    for (size_t i = 0; i < raster.size(); ++i) raster[i] = static_cast<int16_t>(i);
    const std::vector<int16_t> before = raster;
    SdkCfaInterpolateC c;
    int16_t* band = raster.data() + 3 * 12;
    std::vector<int16_t> p1(12 * 10), p2(12 * 9), p3(12 * 9);
    ASSERT_EQ(sdk_status::kOk, c.SetBuffers(band - 36, band, band + 8 * 12, p1.data(), p2.data(), p3.data(), 8, 12, 1));
    int16_t *out1 = nullptr, *out2 = nullptr, *out3 = nullptr;
    EXPECT_EQ(0u, c.Process(out1, out2, out3));
    EXPECT_EQ(band, out1);
    EXPECT_EQ(band, out2);
    EXPECT_EQ(band, out3);
    EXPECT_EQ(before, raster);
    EXPECT_EQ(0, c.TrendCapacity()) << "nothing was made";
}

TEST(CfaInterpolate, FailedAllocationsAreReportedAndCMakesItsBuffersAfreshNextBand)
{
    rawgen::Mosaic scene = stagetest::Scene({16, 26}, 8, 50);
    {
        SdkCfaInterpolateB b;
        ASSERT_EQ(sdk_status::kOk, b.SetFlatThreshold(20));
        ScopedStageAllocFailure failure(1);
        EXPECT_EQ(0x6F01u, RunBand(b, scene.samples, 3, 10, 16).status);
    }
    for (uint32_t ordinal : {1u, 2u}) {
        SCOPED_TRACE(ordinal);
        SdkCfaInterpolateC c;
        ASSERT_EQ(sdk_status::kOk, c.SetOutputMode(1));
        ASSERT_EQ(sdk_status::kOk, c.SetHorizontalThreshold(40));
        ASSERT_EQ(sdk_status::kOk, c.SetVerticalThreshold(40));
        {
            ScopedStageAllocFailure failure(ordinal);
            EXPECT_EQ(0x6F01u, RunBand(c, scene.samples, 3, 10, 16).status);
        }
        if (ordinal == 1) {
            EXPECT_EQ(0, c.TrendCapacity()) << "no trend buffer is kept";
        }
        // The next band allocates again; with the trends new, it matches a first band.
        const BandRun run = RunBand(c, scene.samples, 13, 10, 16);
        ASSERT_EQ(0u, run.status);
        SdkCfaInterpolateC fresh;
        ASSERT_EQ(sdk_status::kOk, fresh.SetOutputMode(1));
        ASSERT_EQ(sdk_status::kOk, fresh.SetHorizontalThreshold(40));
        ASSERT_EQ(sdk_status::kOk, fresh.SetVerticalThreshold(40));
        const BandRun first = RunBand(fresh, scene.samples, 13, 10, 16);
        if (ordinal == 1) {
            EXPECT_EQ(first.Outputs(10, 16).green, run.Outputs(10, 16).green);
        } else {
            EXPECT_EQ(16, c.TrendCapacity());
        }
    }
}

}  // namespace
