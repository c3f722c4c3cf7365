#include <gtest/gtest.h>

#include "raw_image/stages/RegionClip.h"
#include "raw_image/stages/SdkChromaFilter.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using refmodels::Plane;

using stagetest::Planes;
using stagetest::ScenePlanes;

Planes Uniform(int32_t width, int32_t rows, int16_t a, int16_t b, int16_t c)
{
    const size_t n = static_cast<size_t>(width) * rows;
    return {Plane(n, a), Plane(n, b), Plane(n, c)};
}

ChromaSettings RunningSettings(int32_t weightScale, int32_t transform)
{
    ChromaSettings s;
    s.WeightScale = weightScale;
    s.ChromaTransform = transform;
    s.FilterStrength = 100;
    s.FilterEnabled = 1;
    s.SettingsSource = 2;
    return s;
}

SdkStatus Filter(const ChromaSettings& settings, Planes& planes, int32_t width, int32_t rows,
                 const StageExecution& execution = {})
{
    SdkChromaFilter filter;
    filter.SetExecution(execution);
    EXPECT_EQ(sdk_status::kOk, filter.SetSettings(&settings));
    return filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), width, rows);
}

TEST(ChromaFilter, EverySettingKernelAndThreadCountGivesTheReferenceBytes)
{
    struct Setting {
        int32_t weightScale;
        int32_t transform;
    };
    // Weights as they are, none (no averaging), scaled up and down, and scaled below zero.
    const Setting settings[] = {{64, 0}, {64, 1}, {0, 0}, {0, 1}, {32, 0}, {1, 1}, {200, 0}, {-64, 0}};
    std::vector<stagetest::SceneSize> sizes = stagetest::BandSizes();
    sizes.push_back({21, 21});
    sizes.push_back({23, 12});
    sizes.push_back({5, 3});
    for (const Setting& setting : settings) {
        for (const stagetest::SceneSize size : sizes) {
            std::vector<rawgen::Mosaic> scenes = {stagetest::Scene(size, 1, 30), stagetest::Scene(size, 2, 200)};
            for (rawgen::SceneTile tile : stagetest::EveryTile())
                scenes.push_back(stagetest::StructuredScene(size, tile, 4));
            for (const rawgen::Mosaic& scene : scenes) {
                const Planes input = ScenePlanes(scene);
                Planes expected = input;
                const auto width = static_cast<int32_t>(size.width), rows = static_cast<int32_t>(size.height);
                ASSERT_EQ(0u, refmodels::RefChromaFilter({setting.weightScale, setting.transform}, expected.p1,
                                                         expected.p2, expected.p3, width, rows));
                const ChromaSettings s = RunningSettings(setting.weightScale, setting.transform);
                for (const stagetest::Way& way : stagetest::EveryWay()) {
                    SCOPED_TRACE(way.name + ", scale " + std::to_string(setting.weightScale) + ", transform " +
                                 std::to_string(setting.transform) + ", " + std::to_string(width) + "x" +
                                 std::to_string(rows));
                    Planes actual = input;
                    ASSERT_EQ(0u, Filter(s, actual, width, rows, way.execution));
                    ASSERT_EQ(expected.p1, actual.p1);
                    ASSERT_EQ(expected.p2, actual.p2);
                    ASSERT_EQ(expected.p3, actual.p3);
                }
            }
        }
    }
}

TEST(ChromaFilter, OneFilterServesStripsOfChangingSizeWithTheBytesOfFreshOnes)
{
    const ChromaSettings s = RunningSettings(0, 0);
    SdkChromaFilter shared;
    ASSERT_EQ(sdk_status::kOk, shared.SetSettings(&s));
    for (stagetest::SceneSize size : {stagetest::SceneSize{40, 30}, {24, 22}, {48, 36}}) {
        const Planes input = ScenePlanes(stagetest::Scene(size, 17, 100));
        Planes reused = input, fresh = input;
        const auto width = static_cast<int32_t>(size.width), rows = static_cast<int32_t>(size.height);
        ASSERT_EQ(0u, shared.Apply(reused.p1.data(), reused.p2.data(), reused.p3.data(), width, rows));
        ASSERT_EQ(0u, Filter(s, fresh, width, rows));
        EXPECT_EQ(fresh.p2, reused.p2);
        EXPECT_EQ(fresh.p3, reused.p3);
    }
}

TEST(ChromaFilter, UniformInteriorFollowsEveryRayAndRoundsTowardZero)
{
    // Transform 0 of (990, 1000, 1000): luma 998, chroma 1 = (2000 - 1990 + 2) >> 2 = 3, chroma 2 =
    // (1000 - 990 + 1) >> 1 = 5. All 33 samples of the rays agree, and (3 x 33 + 16) / 33 = 3,
    // (5 x 33 + 16) / 33 = 5: the strip comes back uniform, (998 - 8, 998 + 3, 998 - 3 + 5).
    Planes positive = Uniform(32, 30, 990, 1000, 1000);
    ASSERT_EQ(0u, Filter(RunningSettings(64, 0), positive, 32, 30));
    EXPECT_EQ(Plane(32 * 30, 990), positive.p1);
    EXPECT_EQ(Plane(32 * 30, 1001), positive.p2);
    EXPECT_EQ(Plane(32 * 30, 1000), positive.p3);

    // (1010, 1000, 1000): luma 1003, chroma 1 = (-8) >> 2 = -2, chroma 2 = (-9) >> 1 = -5. The
    // averages (-66 + 16) / 33 = -1 and (-165 + 16) / 33 = -4 move one step toward 0, so the
    // interior becomes (1003 + 1 + 4, 1003 - 1, 1003 + 1 - 4); outside it chroma stays -2, -5.
    Planes negative = Uniform(32, 30, 1010, 1000, 1000);
    ASSERT_EQ(0u, Filter(RunningSettings(64, 0), negative, 32, 30));
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const size_t i = static_cast<size_t>(y) * 32 + x;
            const bool interior = y >= 10 && y <= 19 && x >= 10 && x <= 21;
            ASSERT_EQ(interior ? 1008 : 1010, negative.p1[i]) << y << "," << x;
            ASSERT_EQ(interior ? 1002 : 1001, negative.p2[i]) << y << "," << x;
            ASSERT_EQ(1000, negative.p3[i]) << y << "," << x;
        }
    }
}

TEST(ChromaFilter, AnIsolatedChromaSpikeIsRemoved)
{
    Planes planes = Uniform(32, 32, 1200, 1200, 1200);
    const size_t spike = 16 * 32 + 16;
    planes.p1[spike] = 2400;
    ASSERT_EQ(0u, Filter(RunningSettings(0, 0), planes, 32, 32));
    // The spike's luma stays, its chroma is that of its surroundings (0): a grey sample.
    EXPECT_EQ(planes.p2[spike], planes.p1[spike]);
    EXPECT_EQ(planes.p2[spike], planes.p3[spike]);
    EXPECT_EQ(1500, planes.p2[spike]) << "luma (2400 + 2400 + 1200 + 2) >> 2";
    EXPECT_EQ(1200, planes.p1[spike + 1]);
}

TEST(ChromaFilter, BackTransformClampsToTwelveBits)
{
    // (0, 4095, 0): luma 2048, chroma 1 2048, chroma 2 0; back, the second plane is 4096.
    Planes bright = Uniform(24, 24, 0, 4095, 0);
    ASSERT_EQ(0u, Filter(RunningSettings(0, 0), bright, 24, 24));
    EXPECT_EQ(4095, bright.p2[12 * 24 + 12]);
    EXPECT_EQ(0, bright.p1[12 * 24 + 12]);
    // (0, 0, 1): luma 0, chroma 1 0, chroma 2 1; back, the first plane is -1.
    Planes dark = Uniform(24, 24, 0, 0, 1);
    ASSERT_EQ(0u, Filter(RunningSettings(0, 0), dark, 24, 24));
    EXPECT_EQ(0, dark.p1[12 * 24 + 12]);
    EXPECT_EQ(1, dark.p3[12 * 24 + 12]);
}

TEST(ChromaFilter, WeightsOfStrongEdgesSaturateInsteadOfWrapping)
{
    // A luma step from 0 to 4095 gives each pixel beside it an edge term of
    // (2 x 13 x 4095 + 6) / 13 = 8190. Weight scale 1 multiplies by 64: 524160 does not fit 16
    // bits and must stay at the top (0xFFFF), not wrap to a small weight that looks flat.
    const int32_t width = 24, rows = 16;
    std::vector<int16_t> luma(static_cast<size_t>(width) * rows), flat(luma.size(), 0);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < width; ++x) luma[static_cast<size_t>(y) * width + x] = x < 12 ? 0 : 4095;
    }
    for (size_t k = 0; k < RunnableStageKernelCount(); ++k) {
        const StageKernelTable& kernels = RunnableStageKernels(k);
        SCOPED_TRACE(kernels.name);
        std::vector<uint16_t> weights(luma.size(), 0x5555);
        ChromaWeightJob job{};
        job.luma = luma.data();
        job.chroma1 = flat.data();
        job.chroma2 = flat.data();
        job.weights = weights.data();
        job.width = width;
        job.rows = rows;
        job.firstRow = 0;
        job.endRow = rows;
        kernels.chromaWeightRows(job);
        EXPECT_EQ(8190, weights[8 * width + 11]);
        EXPECT_EQ(0, weights[8 * width + 6]);
        EXPECT_EQ(0, weights[2 * width + 11]) << "outside rows 5 to rows - 6";
        job.scale = 1;
        job.factor = static_cast<int64_t>(64.0 / 1 * 65536.0);
        kernels.chromaWeightRows(job);
        EXPECT_EQ(0xFFFF, weights[8 * width + 11]);
        EXPECT_EQ(0xFFFF, weights[8 * width + 12]);
        EXPECT_EQ(0, weights[8 * width + 6]);
        job.factor = static_cast<int64_t>(64.0 / -64 * 65536.0);
        kernels.chromaWeightRows(job);
        EXPECT_EQ(0, weights[8 * width + 11]) << "a negative scale gives no weight below 0";
    }
}

TEST(ChromaFilter, FilterOffLeavesPlanesAndMarginsAlone)
{
    const Planes input = ScenePlanes(stagetest::Scene({30, 30}, 3, 100));
    struct Case {
        const char* name;
        int32_t strength, enabled, source;
        bool runs;
    };
    const Case cases[] = {{"strength 98", 98, 1, 2, false},
                          {"strength 99", 99, 1, 1, true},
                          {"not enabled", 100, 0, 2, false},
                          {"no source", 100, 1, 0, false},
                          {"running", 100, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChromaSettings s = RunningSettings(64, 0);
        s.FilterStrength = c.strength;
        s.FilterEnabled = c.enabled;
        s.SettingsSource = c.source;
        SdkChromaFilter filter;
        ASSERT_EQ(sdk_status::kOk, filter.SetSettings(&s));
        RegionClip clip;
        clip.overlapRows = 2;
        clip.chromaRows = 1;
        clip.chromaColumns = 3;
        EXPECT_EQ(0u, filter.WidenMargins(clip));
        EXPECT_EQ(c.runs ? 11 : 1, clip.chromaRows);
        EXPECT_EQ(c.runs ? 13 : 3, clip.chromaColumns);
        EXPECT_EQ(2, clip.overlapRows);
        Planes planes = input;
        if (c.runs) {
            EXPECT_EQ(0u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), 30, 30));
            EXPECT_NE(input.p2, planes.p2);
        } else {
            ScopedStageAllocFailure watch(1);
            EXPECT_EQ(0u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), 30, 30));
            EXPECT_EQ(input.p2, planes.p2);
            EXPECT_FALSE(watch.Fired()) << "nothing is allocated";
        }
    }
    SdkChromaFilter unset;
    RegionClip clip;
    Planes planes = input;
    EXPECT_EQ(0x410Du, unset.WidenMargins(clip));
    EXPECT_EQ(0x410Du, unset.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), 30, 30));
    EXPECT_EQ(0, clip.chromaRows);
}

TEST(ChromaFilter, FailedAllocationsLeaveThePlanesUntouchedAndNoBuffersKept)
{
    const Planes input = ScenePlanes(stagetest::Scene({30, 30}, 5, 100));
    const ChromaSettings s = RunningSettings(64, 0);
    Planes reference = input;
    ASSERT_EQ(0u, Filter(s, reference, 30, 30));
    // The chroma buffers are the first two allocations, the weights the third.
    for (uint32_t ordinal : {1u, 2u, 3u}) {
        SCOPED_TRACE(ordinal);
        SdkChromaFilter filter;
        ASSERT_EQ(sdk_status::kOk, filter.SetSettings(&s));
        Planes planes = input;
        {
            ScopedStageAllocFailure failure(ordinal);
            EXPECT_EQ(0x6F01u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), 30, 30));
            EXPECT_TRUE(failure.Fired());
        }
        EXPECT_EQ(input.p1, planes.p1);
        EXPECT_EQ(input.p2, planes.p2);
        {
            // All three buffers are made again.
            ScopedStageAllocFailure watch(3);
            EXPECT_EQ(0x6F01u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), 30, 30));
        }
        ASSERT_EQ(0u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), 30, 30));
        EXPECT_EQ(reference.p2, planes.p2);
    }
    SdkChromaFilter filter;
    ASSERT_EQ(sdk_status::kOk, filter.SetSettings(&s));
    Planes planes = input;
    EXPECT_EQ(0x6F0Au, filter.Apply(planes.p1.data(), nullptr, planes.p3.data(), 30, 30));
}

}  // namespace
