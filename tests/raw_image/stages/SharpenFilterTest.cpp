#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using refmodels::Plane;

using stagetest::Planes;
using stagetest::ScenePlanes;

std::array<int16_t, 28> StoredPreset(int32_t index)
{
    SharpenPresetValues preset{};
    int32_t gain = 0, start = 0, knee = 0, limit = 0, end = 0;
    EXPECT_EQ(0u, SdkSharpenFilter::GetPreset(preset, gain, start, knee, limit, end, index));
    return preset;
}

// A kernel with every ring in use (variants 1 and 2) and one with only the sparse rings but
// coefficients other than -1 (variants 3 and 4).
std::array<int16_t, 28> KernelOf(const int16_t (&rings)[6])
{
    std::array<int16_t, 28> preset{};
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t c = 0; c < 5; ++c) {
            const int32_t dr = std::abs(r - 2), dc = std::abs(c - 2);
            int32_t ring = 4;
            if (dr == 0 && dc == 0)
                ring = 0;
            else if (dr + dc == 1)
                ring = 1;
            else if (dr + dc == 2 && (dr == 0 || dc == 0))
                ring = 2;
            else if (dr == 1 && dc == 1)
                ring = 3;
            else if (dr == 2 && dc == 2)
                ring = 5;
            preset[3 + 5 * r + c] = rings[ring];
        }
    }
    return preset;
}

struct SharpenCase {
    const char* name;
    std::array<int16_t, 28> preset;
    int32_t divisor;
    int32_t variant;
};

std::vector<SharpenCase> SharpenCases()
{
    return {
        {"full kernel, divisor 7", KernelOf({12, -2, -1, 1, -1, 0}), 7, 1},
        {"full kernel, divisor 16", KernelOf({12, -2, -1, 1, -1, 0}), 16, 2},
        {"sparse kernel, divisor 6", KernelOf({20, 0, -3, 0, 0, -2}), 6, 3},
        {"sparse kernel, divisor 4", KernelOf({20, 0, -3, 0, 0, -2}), 4, 4},
        {"stored preset, divisor 10", StoredPreset(18), 10, 5},
        {"stored preset, divisor 8", StoredPreset(11), 8, 6},
    };
}

refmodels::SharpenModel ModelOf(const SharpenSettings& s, int32_t maximum)
{
    refmodels::SharpenModel model;
    model.width = s.width;
    model.height = s.height;
    model.mode = s.mode;
    model.preset = s.preset;
    model.divisor = s.divisor;
    model.gain = s.coringGain;
    model.start = s.coringStart;
    model.knee = s.coringKnee;
    model.limit = s.coringLimit;
    model.end = s.coringEnd;
    model.maximum = maximum;
    return model;
}

void Configure(SdkSharpenFilter& filter, uint32_t width, uint32_t height, int32_t mode,
               const std::array<int16_t, 28>& preset, int32_t divisor)
{
    SharpenSettings& s = filter.Settings();
    s.width = static_cast<uint16_t>(width);
    s.height = static_cast<uint16_t>(height);
    s.mode = mode;
    s.preset = preset;
    s.divisor = divisor;
    s.coringGain = 1;
    s.coringStart = 5;
    s.coringKnee = 10;
    s.coringLimit = 2047;
    s.coringEnd = 2047;
}

// A coring table that hands every detail value through unchanged.
void PassDetailThrough(SdkSharpenFilter& filter)
{
    SharpenSettings& s = filter.Settings();
    s.coringGain = 1;
    s.coringStart = -1;
    s.coringKnee = 0;
    s.coringLimit = 2047;
    s.coringEnd = 2048;
}

TEST(SharpenFilter, EveryVariantModeKernelAndThreadCountGivesTheReferenceBytes)
{
    for (const SharpenCase& c : SharpenCases()) {
        for (int32_t mode : {0, 2}) {
            for (const stagetest::SceneSize size : stagetest::BandSizes()) {
                std::vector<rawgen::Mosaic> scenes;
                for (uint64_t seed = 1; seed <= 3; ++seed) scenes.push_back(stagetest::Scene(size, seed));
                for (rawgen::SceneTile tile : stagetest::EveryTile())
                    scenes.push_back(stagetest::StructuredScene(size, tile, 7));
                for (const rawgen::Mosaic& scene : scenes) {
                    const Planes input = ScenePlanes(scene);
                    Planes expected = input;
                    SdkSharpenFilter probe;
                    Configure(probe, size.width, size.height, mode, c.preset, c.divisor);
                    ASSERT_EQ(0u, refmodels::RefSharpen(ModelOf(probe.Settings(), 4095), expected.p1, expected.p2,
                                                        expected.p3));
                    for (const stagetest::Way& way : stagetest::EveryWay()) {
                        SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode) + ", " + way.name);
                        SdkSharpenFilter filter;
                        filter.SetExecution(way.execution);
                        Configure(filter, size.width, size.height, mode, c.preset, c.divisor);
                        Planes actual = input;
                        ASSERT_EQ(0u, filter.ApplyWithMax(actual.p1.data(), actual.p2.data(), actual.p3.data(), 4095));
                        EXPECT_EQ(c.variant, filter.Variant());
                        ASSERT_EQ(expected.p1, actual.p1);
                        ASSERT_EQ(expected.p2, actual.p2);
                        ASSERT_EQ(expected.p3, actual.p3);
                    }
                }
            }
        }
    }
}

TEST(SharpenFilter, LevelsMapToTheirStrengthAndTheLeadingValueOfThatStrength)
{
    struct Case {
        int32_t level;
        int32_t value;
        SdkStatus status;
        int32_t weakestFirstPosition;    // leading values 32, 16, 8
        int32_t strongestFirstPosition;  // leading values 8, 10, 16
    };
    // clang-format off
    const Case cases[] = {
        {16, 0, sdk_status::kOk, 0, 0}, {17, 33, sdk_status::kOk, 0, 2}, {49, 33, sdk_status::kOk, 0, 2},
        {50, 67, sdk_status::kOk, 1, 1}, {83, 67, sdk_status::kOk, 1, 1}, {84, 100, sdk_status::kOk, 2, 0},
        {100, 100, sdk_status::kOk, 2, 0}, {101, 0, sdk_status::kValueOutOfRange, 0, 0},
        {-1, 0, sdk_status::kValueOutOfRange, 0, 0}, {0, 0, sdk_status::kOk, 0, 0},
    };
    // clang-format on
    const int16_t weakestFirst[3] = {32, 16, 8};
    const int16_t strongestFirst[3] = {8, 10, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        int32_t level = c.level, position = -1;
        EXPECT_EQ(c.status, SdkSharpenFilter::LevelToPreset(weakestFirst, level, &position));
        EXPECT_EQ(c.value, level);
        EXPECT_EQ(c.weakestFirstPosition, position);
        level = c.level;
        EXPECT_EQ(c.status, SdkSharpenFilter::LevelToPreset(strongestFirst, level, &position));
        EXPECT_EQ(c.value, level);
        EXPECT_EQ(c.strongestFirstPosition, position);
        level = c.level;
        EXPECT_EQ(c.status, SdkSharpenFilter::LevelToPreset(weakestFirst, level, nullptr));
    }
    // Level 100 picks the strongest, i.e. the smallest, divisor in both orders.
    int32_t level = 100, position = 0;
    ASSERT_EQ(sdk_status::kOk, SdkSharpenFilter::LevelToPreset(weakestFirst, level, &position));
    EXPECT_EQ(8, weakestFirst[position]);
    level = 100;
    ASSERT_EQ(sdk_status::kOk, SdkSharpenFilter::LevelToPreset(strongestFirst, level, &position));
    EXPECT_EQ(8, strongestFirst[position]);
}

TEST(SharpenFilter, PresetTableHasTwelveEntriesSharingKernelAndCoring)
{
    for (int32_t index = -1; index <= SdkSharpenFilter::kPresetCount; ++index) {
        SCOPED_TRACE(index);
        SharpenPresetValues preset{};
        int32_t gain = 0, start = 0, knee = 0, limit = 0, end = 0;
        const SdkStatus status = SdkSharpenFilter::GetPreset(preset, gain, start, knee, limit, end, index);
        if (index < 11 || index >= SdkSharpenFilter::kPresetCount) {
            EXPECT_EQ(0x410Du, status);
            continue;
        }
        ASSERT_EQ(0u, status);
        EXPECT_EQ((std::array<int32_t, 5>{1, 5, 10, 2047, 2047}),
                  (std::array<int32_t, 5>{gain, start, knee, limit, end}));
        EXPECT_EQ(8, preset[3 + 12]);
        for (int32_t at : {0, 2, 4, 10, 14, 20, 22, 24}) EXPECT_EQ(-1, preset[3 + at]) << at;
        EXPECT_EQ(0, std::accumulate(preset.begin() + 3, preset.end(), 0)) << "coefficients sum to 0";
        const std::array<int16_t, 3> leading = {preset[0], preset[1], preset[2]};
        if (index == 18)
            EXPECT_EQ((std::array<int16_t, 3>{8, 10, 16}), leading);
        else if (index == 14 || index == 15 || index == 17 || index == 19 || index == 20)
            EXPECT_EQ((std::array<int16_t, 3>{16, 8, 4}), leading);
        else
            EXPECT_EQ((std::array<int16_t, 3>{32, 16, 8}), leading);
    }
}

TEST(SharpenFilter, StoredCoringRemovesSmallDetailRampsToTenAndDropsTheEnd)
{
    SdkSharpenFilter filter;
    Configure(filter, 8, 8, 0, StoredPreset(11), 8);
    std::vector<int16_t> table(SdkSharpenFilter::kCoringEntries, 77);
    ASSERT_EQ(0u, filter.BuildCoringTable(table.data(), SdkSharpenFilter::kCoringEntries));
    auto at = [&](int32_t d) { return table[d + 2048]; };
    // clang-format off
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {5, 0},     {6, 2},       {7, 4},   {9, 8},
                                                 {10, 10}, {11, 11},   {2046, 2046}, {2047, 0}, {-5, 0},
                                                 {-6, -2}, {-10, -10}, {-2046, -2046}, {-2047, 0}};
    // clang-format on
    for (auto [d, expected] : cases) EXPECT_EQ(expected, at(d)) << d;
    EXPECT_EQ(table, refmodels::RefCoringTable(1, 5, 10, 2047, 2047));
}

TEST(SharpenFilter, CoringFallsFromTheLimitToZeroAtTheEndAndBoundsStrangeValues)
{
    struct Case {
        int32_t gain, start, knee, limit, end;
    };
    // A fall between limit and end; a limit below the table (its entry reads as 0); a gain whose
    // values pass the 16-bit range.
    const Case cases[] = {{2, 4, 8, 100, 200}, {1, -9000, -8000, -7000, 100}, {40, 0, 10, 2047, 2048}};
    for (const Case& c : cases) {
        SdkSharpenFilter filter;
        SharpenSettings& s = filter.Settings();
        s.coringGain = c.gain;
        s.coringStart = c.start;
        s.coringKnee = c.knee;
        s.coringLimit = c.limit;
        s.coringEnd = c.end;
        std::vector<int16_t> table(SdkSharpenFilter::kCoringEntries);
        ASSERT_EQ(0u, filter.BuildCoringTable(table.data(), SdkSharpenFilter::kCoringEntries));
        if (c.gain == 2) {
            EXPECT_EQ(200, table[2048 + 100]);
            EXPECT_EQ(100, table[2048 + 150]);
            EXPECT_EQ(0, table[2048 + 200]);
            EXPECT_EQ(table, refmodels::RefCoringTable(c.gain, c.start, c.knee, c.limit, c.end));
        } else if (c.gain == 1) {
            EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](int16_t v) { return v == 0; }));
        } else {
            EXPECT_EQ(32767, table[2048 + 1000]);
            EXPECT_EQ(-32767, table[2048 - 1000]);
        }
    }
}

TEST(SharpenFilter, NegativeKernelSumFloorsWithAShiftAndTruncatesWithADivision)
{
    // Flat 100 with one far-ring neighbour of the centre at 112: the kernel sum there is -12.
    const std::pair<int32_t, int16_t> cases[] = {{8, 98}, {10, 99}, {4, 97}, {5, 98}};
    for (auto [divisor, expected] : cases) {
        SCOPED_TRACE(divisor);
        SdkSharpenFilter filter;
        Configure(filter, 9, 9, 2, StoredPreset(11), divisor);
        PassDetailThrough(filter);
        Plane plane(81, 100);
        plane[4 * 9 + 6] = 112;
        ASSERT_EQ(0u, filter.ApplyWithMax(nullptr, plane.data(), nullptr, 4095));
        EXPECT_EQ(expected, plane[4 * 9 + 4]);
    }
}

TEST(SharpenFilter, FlatPlanesBordersAndSmallPlanesKeepTheirSamples)
{
    SdkSharpenFilter flat;
    Configure(flat, 16, 12, 0, StoredPreset(11), 8);
    Plane p1(16 * 12, 700), p2(16 * 12, 900), p3(16 * 12, 1100);
    ASSERT_EQ(0u, flat.Apply(p1.data(), p2.data(), p3.data()));
    EXPECT_EQ(Plane(16 * 12, 700), p1);
    EXPECT_EQ(Plane(16 * 12, 900), p2);
    EXPECT_EQ(Plane(16 * 12, 1100), p3);

    const rawgen::Mosaic scene = stagetest::Scene({20, 16}, 4, 400);
    Planes planes = ScenePlanes(scene);
    const Planes before = planes;
    SdkSharpenFilter border;
    Configure(border, 20, 16, 0, StoredPreset(11), 4);
    ASSERT_EQ(0u, border.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data()));
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            if (y >= 2 && y < 14 && x >= 2 && x < 18) continue;
            const size_t i = static_cast<size_t>(y) * 20 + x;
            EXPECT_EQ(before.p2[i], planes.p2[i]) << y << "," << x;
        }
    }
    EXPECT_NE(before.p2, planes.p2);

    for (auto [w, h] : {std::pair{4, 9}, std::pair{9, 4}, std::pair{0, 0}}) {
        SdkSharpenFilter small;
        Configure(small, w, h, 0, StoredPreset(11), 8);
        Plane a(36, 5), b(36, 4000), c(36, 5);
        b[0] = 0;
        ScopedStageAllocFailure watch(1);
        EXPECT_EQ(0u, small.Apply(a.data(), b.data(), c.data()));
        EXPECT_FALSE(watch.Fired()) << "nothing is allocated";
        EXPECT_EQ(4000, b[1]);
    }
}

TEST(SharpenFilter, ModeZeroClampsOnlyNegativesModeTwoStaysWithinTheMaximumOtherModesDoNothing)
{
    // A bright dot on 4000: the dot gains, its ring loses.
    auto run = [](int32_t mode, int16_t base, int16_t maximum) {
        SdkSharpenFilter filter;
        Configure(filter, 9, 9, mode, StoredPreset(11), 4);
        PassDetailThrough(filter);
        Plane p1(81, base), p2(81, base), p3(81, base);
        p2[40] = static_cast<int16_t>(base + 80);
        EXPECT_EQ(0u, filter.ApplyWithMax(p1.data(), p2.data(), p3.data(), maximum));
        return std::array<Plane, 3>{p1, p2, p3};
    };
    const auto mode0 = run(0, 4000, 4095);
    EXPECT_EQ(4000 + 80 + 160, mode0[1][40]) << "above 12 bits stays";
    EXPECT_EQ(4000 + 160, mode0[0][40]);
    EXPECT_EQ(4000 - 20, mode0[1][42]);
    const auto dark = run(0, 10, 4095);
    EXPECT_EQ(0, dark[0][42]) << "a negative sum becomes 0";
    const auto mode2 = run(2, 4000, 4095);
    EXPECT_EQ(4095, mode2[1][40]);
    EXPECT_EQ(4000, mode2[0][40]) << "mode 2 leaves the other planes";
    EXPECT_EQ(0, run(2, 10, 4095)[1][42]);
    EXPECT_EQ(3000, run(2, 4000, 3000)[1][40]);
    for (int32_t mode : {1, 3, -1}) {
        ScopedStageAllocFailure watch(1);
        const auto untouched = run(mode, 4000, 4095);
        EXPECT_EQ(4080, untouched[1][40]);
        EXPECT_FALSE(watch.Fired()) << "a bypassed stage allocates nothing";
    }
}

TEST(SharpenFilter, SumsBeyondSixteenBitsSaturateInsteadOfTurningNegative)
{
    SdkSharpenFilter filter;
    Configure(filter, 9, 9, 0, StoredPreset(11), 4);
    PassDetailThrough(filter);
    Plane p1(81, 32000), p2(81, 32000), p3(81, 32000);
    p2[40] = 32700;
    ASSERT_EQ(0u, filter.Apply(p1.data(), p2.data(), p3.data()));
    EXPECT_EQ(32767, p2[40]);
    EXPECT_EQ(32767, p1[40]);
}

TEST(SharpenFilter, FailedAllocationsAndUnsuitableDivisorsLeaveThePlanesUnchanged)
{
    const rawgen::Mosaic scene = stagetest::Scene({16, 12}, 9, 300);
    const Planes before = ScenePlanes(scene);
    for (uint32_t ordinal : {1u, 2u}) {
        SCOPED_TRACE(ordinal);
        SdkSharpenFilter filter;
        Configure(filter, 16, 12, 0, StoredPreset(11), 8);
        Planes planes = before;
        {
            ScopedStageAllocFailure failure(ordinal);
            EXPECT_EQ(0x6F01u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data()));
            EXPECT_TRUE(failure.Fired());
        }
        EXPECT_EQ(before.p2, planes.p2);
        EXPECT_EQ(0, filter.Variant()) << "the variant waits for both allocations";
        EXPECT_EQ(0u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data()));
        EXPECT_NE(before.p2, planes.p2);
    }

    // The variant stays once chosen: a shift variant refuses a divisor that is no power of two,
    // and a division variant refuses 0.
    const std::pair<int32_t, int32_t> changes[] = {{8, 10}, {8, -8}, {10, 0}};
    for (auto [first, second] : changes) {
        SdkSharpenFilter filter;
        Configure(filter, 16, 12, 0, StoredPreset(11), first);
        Planes planes = before;
        ASSERT_EQ(0u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data()));
        const Planes sharpened = planes;
        filter.Settings().divisor = second;
        EXPECT_EQ(0x6002u, filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data()));
        EXPECT_EQ(sharpened.p2, planes.p2);
    }
    SdkSharpenFilter zero;
    Configure(zero, 16, 12, 0, StoredPreset(11), 0);
    Planes planes = before;
    EXPECT_EQ(0x6002u, zero.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data()));
    EXPECT_EQ(5, zero.Variant());
    EXPECT_EQ(before.p2, planes.p2);
}

TEST(SharpenFilter, DivisorMinusOneNegatesTheSum)
{
    SdkSharpenFilter filter;
    Configure(filter, 9, 9, 2, StoredPreset(11), -1);
    PassDetailThrough(filter);
    Plane plane(81, 100);
    plane[4 * 9 + 6] = 112;
    ASSERT_EQ(0u, filter.ApplyWithMax(nullptr, plane.data(), nullptr, 4095));
    EXPECT_EQ(5, filter.Variant());
    EXPECT_EQ(112, plane[4 * 9 + 4]);
}

}  // namespace
