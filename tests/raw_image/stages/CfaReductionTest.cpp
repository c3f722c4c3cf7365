// The reduced-size mosaic stages: quad split and decimation, their worked cases and seeded bands
// against the reference models on every kernel set and thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using Plane = std::vector<int16_t>;

// The band's samples, numbered so that a sample names its place: 100 x row + column.
Plane Numbered(int32_t width, int32_t rows)
{
    Plane band(static_cast<size_t>(width) * rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < width; ++c)
            band[static_cast<size_t>(r * width + c)] = static_cast<int16_t>(100 * r + c);
    return band;
}

TEST(CfaReduction, QuadSplitTakesThreeSamplesOfEachQuadWithoutAveraging)
{
    Plane band = Numbered(8, 6);
    Plane p1(12, -1), p2(12, -1), p3(12, -1);
    SdkCfaQuadSplit split;
    ASSERT_EQ(split.SetStep(1), 0u);
    ASSERT_EQ(sdk_status::kOk,
              split.SetBuffers(band.data(), band.data(), band.data(), p1.data(), p2.data(), p3.data(), 6, 8, 0));
    int16_t *out1 = nullptr, *out2 = nullptr, *out3 = nullptr;
    ASSERT_EQ(split.Process(out1, out2, out3), 0u);
    EXPECT_EQ(out1, p1.data());
    EXPECT_EQ(out2, p2.data());
    EXPECT_EQ(out3, p3.data());
    EXPECT_EQ(p1, (Plane{0, 2, 4, 6, 200, 202, 204, 206, 400, 402, 404, 406}));
    EXPECT_EQ(p2, (Plane{1, 3, 5, 7, 201, 203, 205, 207, 401, 403, 405, 407}));
    EXPECT_EQ(p3, (Plane{100, 102, 104, 106, 300, 302, 304, 306, 500, 502, 504, 506}));

    Plane untouched(12, -1);
    ASSERT_EQ(sdk_status::kOk, split.SetStep(0));
    ASSERT_EQ(sdk_status::kOk, split.SetBuffers(band.data(), band.data(), band.data(), untouched.data(),
                                                untouched.data(), untouched.data(), 6, 8, 0));
    ASSERT_EQ(split.Process(out1, out2, out3), 0u);
    EXPECT_EQ(untouched, Plane(12, -1)) << "step 0 writes nothing";
    EXPECT_EQ(split.SetOutputMode(1), 0x4118u);
}

TEST(CfaReduction, DecimationKeepsEverySecondStepthSampleOrHandsBackTheBand)
{
    Plane band = Numbered(8, 6);
    Plane plane(12, -1);
    SdkCfaDecimate decimate;
    ASSERT_EQ(sdk_status::kOk, decimate.SetStep(0));
    ASSERT_EQ(sdk_status::kOk,
              decimate.SetBuffers(band.data(), band.data(), band.data(), plane.data(), nullptr, nullptr, 6, 8, 0));
    int16_t *out1 = nullptr, *out2 = nullptr, *out3 = nullptr;
    ASSERT_EQ(decimate.Process(out1, out2, out3), 0u);
    EXPECT_EQ(out1, band.data());
    EXPECT_EQ(out3, band.data());
    ASSERT_EQ(sdk_status::kOk, decimate.SetStep(1));
    ASSERT_EQ(decimate.Process(out1, out2, out3), 0u);
    EXPECT_EQ(out1, plane.data());
    EXPECT_EQ(out2, plane.data());
    EXPECT_EQ(Plane(plane.begin(), plane.begin() + 12), (Plane{0, 2, 4, 6, 200, 202, 204, 206, 400, 402, 404, 406}));

    ASSERT_EQ(sdk_status::kOk,
              decimate.SetBuffers(band.data(), band.data(), band.data(), plane.data(), nullptr, nullptr, 6, 8, 1));
    ASSERT_EQ(decimate.Process(out1, out2, out3), 0u);
    EXPECT_EQ(out2, band.data()) << "pass-through overrides the step";
}

TEST(CfaReduction, SeededBandsMatchTheModelOnEveryWay)
{
    for (const stagetest::Way& way : stagetest::EveryWay()) {
        for (const auto& size : stagetest::BandSizes()) {
            const int32_t w = static_cast<int32_t>(size.width), h = static_cast<int32_t>(size.height);
            const rawgen::Mosaic scene = stagetest::Scene(size, 31);
            for (int16_t step : {1, 2, 3}) {
                Plane p1(scene.samples.size(), 0), p2(scene.samples.size(), 0), p3(scene.samples.size(), 0);
                Plane band = scene.samples;
                SdkCfaQuadSplit split;
                split.SetExecution(way.execution);
                ASSERT_EQ(sdk_status::kOk, split.SetStep(step));
                ASSERT_EQ(sdk_status::kOk,
                          split.SetBuffers(band.data(), band.data(), band.data(), p1.data(), p2.data(), p3.data(),
                                           static_cast<int16_t>(h), static_cast<int16_t>(w), 0));
                int16_t *o1 = nullptr, *o2 = nullptr, *o3 = nullptr;
                ASSERT_EQ(split.Process(o1, o2, o3), 0u);
                refmodels::Colours expected;
                refmodels::RefQuadSplit(band, w, h, step, expected);
                const size_t n = expected.green.size();
                EXPECT_EQ(Plane(p1.begin(), p1.begin() + static_cast<ptrdiff_t>(n)), expected.green) << way.name;
                EXPECT_EQ(Plane(p2.begin(), p2.begin() + static_cast<ptrdiff_t>(n)), expected.colour2) << way.name;
                EXPECT_EQ(Plane(p3.begin(), p3.begin() + static_cast<ptrdiff_t>(n)), expected.colour3) << way.name;

                Plane q(scene.samples.size(), 0);
                SdkCfaDecimate decimate;
                decimate.SetExecution(way.execution);
                ASSERT_EQ(sdk_status::kOk, decimate.SetStep(step));
                ASSERT_EQ(sdk_status::kOk,
                          decimate.SetBuffers(band.data(), band.data(), band.data(), q.data(), nullptr, nullptr,
                                              static_cast<int16_t>(h), static_cast<int16_t>(w), 0));
                ASSERT_EQ(decimate.Process(o1, o2, o3), 0u);
                const Plane model = refmodels::RefDecimate(band, w, h, step);
                EXPECT_EQ(Plane(q.begin(), q.begin() + static_cast<ptrdiff_t>(model.size())), model) << way.name;
            }
        }
    }
}

}  // namespace
