#include <gtest/gtest.h>

#include <algorithm>

#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkNoiseProfile.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using refmodels::Plane;

struct Tables {
    std::vector<uint16_t> colour2, green, colour3;
};

// Thresholds growing with the sample, a little different per colour.
Tables RisingTables(size_t length)
{
    Tables t;
    for (size_t i = 0; i < length; ++i) {
        t.colour2.push_back(static_cast<uint16_t>(12 + i / 40));
        t.green.push_back(static_cast<uint16_t>(8 + i / 60));
        t.colour3.push_back(static_cast<uint16_t>(20 + i / 30));
    }
    return t;
}

Tables ConstantTables(size_t length, uint16_t sigma)
{
    return {std::vector<uint16_t>(length, sigma), std::vector<uint16_t>(length, sigma),
            std::vector<uint16_t>(length, sigma)};
}

void Configure(SdkSigmaNoiseFilter& filter, uint32_t width, uint32_t height, const Tables& tables)
{
    SigmaNoiseSettings& s = filter.Settings();
    s.width = static_cast<uint16_t>(width);
    s.height = static_cast<uint16_t>(height);
    s.tableLength = static_cast<uint16_t>(tables.green.size());
    s.colour2Table = tables.colour2;
    s.greenTable = tables.green;
    s.colour3Table = tables.colour3;
}

TEST(SigmaNoiseFilter, EveryKernelAndThreadCountGivesTheReferenceBytes)
{
    // Odd sizes stop a pair early; the strips are exactly their size, so a read past the end
    // would be caught.
    std::vector<stagetest::SceneSize> sizes = stagetest::BandSizes();
    sizes.push_back({65, 49});
    sizes.push_back({7, 9});
    // A table shorter than the samples (the last entry serves the rest) and a full one.
    const Tables tableSets[] = {RisingTables(4096), RisingTables(1500)};
    for (const Tables& tables : tableSets) {
        for (const stagetest::SceneSize size : sizes) {
            std::vector<rawgen::Mosaic> scenes;
            for (uint64_t seed = 1; seed <= 4; ++seed) scenes.push_back(stagetest::Scene(size, seed, 60));
            for (rawgen::SceneTile tile : stagetest::EveryTile())
                scenes.push_back(stagetest::StructuredScene(size, tile, 3));
            rawgen::SceneSpec faulty;
            faulty.width = size.width;
            faulty.height = size.height;
            faulty.noise = 30;
            faulty.runs = {{3, 1, 9, -40}, {4, 0, 5, 0}};
            faulty.defects = {{rawgen::ColumnDefect::Kind::kStuck, 5, -3}};
            scenes.push_back(rawgen::SynthMosaic::Make(faulty, 11));
            for (const rawgen::Mosaic& scene : scenes) {
                Plane expected = scene.samples;
                ASSERT_EQ(0u, refmodels::RefSigmaNoise(expected, size.width, size.height, tables.colour2, tables.green,
                                                       tables.colour3));
                for (const stagetest::Way& way : stagetest::EveryWay()) {
                    SCOPED_TRACE(way.name + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
                    SdkSigmaNoiseFilter filter;
                    filter.SetExecution(way.execution);
                    Configure(filter, size.width, size.height, tables);
                    Plane actual = scene.samples;
                    ASSERT_EQ(0u, filter.Apply(actual.data()));
                    ASSERT_EQ(expected, actual);
                }
            }
        }
    }
}

TEST(SigmaNoiseFilter, WorkedColourSiteAveragesTheNeighboursWithinSigma)
{
    // Colour 2 at (4, 5) is 1000 with sigma 20; its same-colour neighbours from top left to bottom right.
    Plane strip(10 * 10, 3000);
    auto at = [&](int32_t y, int32_t x) -> int16_t& { return strip[static_cast<size_t>(y) * 10 + x]; };
    at(4, 5) = 1000;
    const int16_t neighbours[8] = {990, 1010, 1030, 980, 1000, 1019, 1021, 1005};
    const int32_t offsets[8][2] = {{-2, -2}, {-2, 0}, {-2, 2}, {0, -2}, {0, 2}, {2, -2}, {2, 0}, {2, 2}};
    for (int32_t k = 0; k < 8; ++k) at(4 + offsets[k][0], 5 + offsets[k][1]) = neighbours[k];
    // Greens around it at 1000 too: they are not its colour and must not count.
    for (auto [dy, dx] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
        at(4 + dy, 5 + dx) = 1000;
    for (const stagetest::Way& way : stagetest::EveryWay()) {
        SCOPED_TRACE(way.name);
        Tables tables = ConstantTables(4096, 300);
        tables.colour2.assign(4096, 20);
        SdkSigmaNoiseFilter filter;
        filter.SetExecution(way.execution);
        Configure(filter, 10, 10, tables);
        Plane actual = strip;
        ASSERT_EQ(0u, filter.Apply(actual.data()));
        EXPECT_EQ(1001, actual[4 * 10 + 5]);
    }
}

TEST(SigmaNoiseFilter, SamplesOutsideTheTableUseItsEnds)
{
    // A green at -7 uses entry 0 (sigma 0: kept), a green at 5000 uses the last entry (sigma 100).
    Plane strip(8 * 8, 0);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<int16_t>(i % 2 ? 5040 : -5);
    strip[2 * 8 + 2] = -7;
    strip[4 * 8 + 4] = 5000;
    std::vector<uint16_t> table(64, 50);
    table[0] = 0;
    table[63] = 100;
    const Tables tables{table, table, table};
    SdkSigmaNoiseFilter filter;
    Configure(filter, 8, 8, tables);
    ASSERT_EQ(0u, filter.Apply(strip.data()));
    EXPECT_EQ(-7, strip[2 * 8 + 2]);
    // Around (4, 4): the eight far greens hold -5 and the four diagonal greens 5040 (within 100).
    EXPECT_EQ((5000 + 4 * 5040 + 2) / 5, strip[4 * 8 + 4]);
}

TEST(SigmaNoiseFilter, InputsThatLeaveTheStripAsItIs)
{
    const rawgen::Mosaic scene = stagetest::Scene({12, 10}, 5, 200);
    const Tables tables = RisingTables(4096);
    struct Case {
        const char* name;
        uint32_t width, height;
        uint16_t length;
        bool dropTable;
    };
    const Case cases[] = {{"table length 0", 12, 10, 0, false},
                          {"a missing table", 12, 10, 4096, true},
                          {"width 4", 4, 10, 4096, false},
                          {"height 4", 12, 4, 4096, false},
                          {"height 5", 12, 5, 4096, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkSigmaNoiseFilter filter;
        Configure(filter, c.width, c.height, tables);
        filter.Settings().tableLength = c.length;
        if (c.dropTable) filter.Settings().greenTable = {};
        Plane strip = scene.samples;
        EXPECT_EQ(0u, filter.Apply(strip.data()));
        EXPECT_EQ(scene.samples, strip);
    }
    // Flat strips, and a sigma of 0 where every neighbour differs.
    Plane flat(12 * 10, 1234);
    SdkSigmaNoiseFilter filter;
    Configure(filter, 12, 10, tables);
    ASSERT_EQ(0u, filter.Apply(flat.data()));
    EXPECT_EQ(Plane(12 * 10, 1234), flat);
    Plane distinct(12 * 10);
    for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<int16_t>(100 + 7 * i);
    const Plane before = distinct;
    const Tables zero = ConstantTables(4096, 0);
    Configure(filter, 12, 10, zero);
    ASSERT_EQ(0u, filter.Apply(distinct.data()));
    EXPECT_EQ(before, distinct);
}

TEST(SigmaNoiseFilter, MissingBuffersAndFailedAllocationsAreReported)
{
    const Tables tables = RisingTables(4096);
    const rawgen::Mosaic scene = stagetest::Scene({12, 10}, 6, 200);
    SdkSigmaNoiseFilter filter;
    Configure(filter, 12, 10, tables);
    Plane strip = scene.samples;
    EXPECT_EQ(0x6F0Au, filter.FilterMosaic(nullptr, tables.colour2, tables.green, tables.colour3));
    EXPECT_EQ(0x6F0Au, filter.FilterMosaic(strip.data(), tables.colour2, {}, tables.colour3));
    // Called directly with no table length, there is no last entry to look up: nothing is done.
    filter.Settings().tableLength = 0;
    EXPECT_EQ(0u, filter.FilterMosaic(strip.data(), tables.colour2, tables.green, tables.colour3));
    EXPECT_EQ(scene.samples, strip);
    filter.Settings().tableLength = 4096;
    {
        ScopedStageAllocFailure failure(1);
        EXPECT_EQ(0x6F01u, filter.Apply(strip.data()));
    }
    EXPECT_EQ(scene.samples, strip);
    EXPECT_EQ(0u, filter.Apply(strip.data()));
    EXPECT_NE(scene.samples, strip);
}

TEST(StageKernels, ReciprocalMeansAreExactForEveryCountAndSum)
{
    // The product can only go wrong where the fraction is largest: sums one below a multiple.
    for (size_t k = 0; k < RunnableStageKernelCount(); ++k) {
        const StageKernelTable& kernels = RunnableStageKernels(k);
        SCOPED_TRACE(kernels.name);
        for (int32_t count = 1; count <= 33; ++count) {
            const int32_t limit = 33 * 32768 + 16;
            for (int32_t rounded = count - 1; rounded < limit; rounded += count) {
                for (int32_t n : {rounded, rounded - count + 1, -rounded, -rounded + count - 1}) {
                    const int32_t sum = n - count / 2;
                    ASSERT_EQ((sum + count / 2) / count, kernels.roundedMean(sum, count)) << sum << "/" << count;
                }
            }
        }
    }
}

TEST(StageKernels, TheBestTableIsTheAvx2OneExactlyWhenTheProcessorHasIt)
{
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    EXPECT_EQ(avx2 ? &kAvx2StageKernels : &kPlainStageKernels, &BestStageKernels());
    EXPECT_EQ(avx2 ? 2u : 1u, RunnableStageKernelCount());
    EXPECT_EQ(&kPlainStageKernels, &RunnableStageKernels(0));
}

// ---- noise profiles ----

// A profile of the given codes; entry k's knots: x1 = 4095 for every table unless given.
std::vector<uint16_t> Profile(const std::vector<uint16_t>& codes,
                              const std::vector<std::array<int16_t, 12>>& knots = {})
{
    std::vector<uint16_t> values = {static_cast<uint16_t>(codes.size())};
    values.insert(values.end(), codes.begin(), codes.end());
    for (size_t k = 0; k < codes.size(); ++k) {
        values.insert(values.end(), {2, 2, 2});
        std::array<int16_t, 12> entry = {0, static_cast<int16_t>(4 + k), 4095, static_cast<int16_t>(40 + k),
                                         0, static_cast<int16_t>(5 + k), 4095, static_cast<int16_t>(50 + k),
                                         0, static_cast<int16_t>(6 + k), 4095, static_cast<int16_t>(60 + k)};
        if (k < knots.size()) entry = knots[k];
        for (int16_t v : entry) values.push_back(static_cast<uint16_t>(v));
    }
    return values;
}

TEST(NoiseProfile, NearestEntryByIso)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> codes;
        uint32_t iso;
        int32_t found;
        int32_t index;
    };
    const Case cases[] = {
        {"125 is nearer 100 than 160", {0x8C, 0x8E}, 125, 1, 0},
        {"130 is as near 100 as 160: the higher wins", {0x8C, 0x8E}, 130, 1, 1},
        {"an exact match", {0x8C, 0x8E, 0x92}, 160, 1, 1},
        {"below every entry", {0x8C, 0x8E, 0x92}, 50, 1, 0},
        {"above every entry", {0x8C, 0x8E, 0x92}, 3200, 1, 2},
        {"closer low candidates replace the first", {0x8C, 0x8F, 0x95, 0x98}, 700, 1, 2},
        {"unknown codes between are skipped", {0x8C, 0x7F, 0x92}, 390, 1, 2},
        {"the first code unknown", {0x7F, 0x92}, 400, 0, 0},
        {"the last code unknown", {0x8C, 0xFE}, 100, 0, 0},
        {"100000", {0x8C, 0xFF}, 90000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> values = Profile(c.codes);
        const SdkNoiseProfile profile{values.data(), values.size()};
        int32_t index = -1;
        uint16_t code = 0;
        EXPECT_EQ(c.found, FindIsoNoiseEntry(&profile, c.iso, &index, &code));
        EXPECT_EQ(c.index, index);
        if (c.found) {
            EXPECT_EQ(c.codes[c.index], code);
        }
    }
}

TEST(NoiseProfile, ProfilesThatCannotBeSearched)
{
    int32_t index = 5;
    EXPECT_EQ(0, FindIsoNoiseEntry(nullptr, 100, &index, nullptr));
    const std::vector<uint16_t> good = Profile({0x8C});
    const SdkNoiseProfile goodProfile{good.data(), good.size()};
    EXPECT_EQ(0, FindIsoNoiseEntry(&goodProfile, 100, nullptr, nullptr));
    EXPECT_EQ(1, FindIsoNoiseEntry(&goodProfile, 100, &index, nullptr));

    const std::vector<uint16_t> forty(40, 0x8C), fortyOne(41, 0x8C);
    const std::vector<uint16_t> ok = Profile(forty), tooMany = Profile(fortyOne);
    SdkNoiseProfile profile{ok.data(), ok.size()};
    EXPECT_EQ(1, FindIsoNoiseEntry(&profile, 100, &index, nullptr));
    profile = {tooMany.data(), tooMany.size()};
    EXPECT_EQ(0, FindIsoNoiseEntry(&profile, 100, &index, nullptr));
    EXPECT_EQ(0, index);

    const std::vector<uint16_t> none = {0};
    profile = {none.data(), none.size()};
    EXPECT_EQ(0, FindIsoNoiseEntry(&profile, 100, &index, nullptr));
    // One value short of what n promises.
    const std::vector<uint16_t> three = Profile({0x8C, 0x8E, 0x92});
    profile = {three.data(), three.size() - 1};
    EXPECT_EQ(0, FindIsoNoiseEntry(&profile, 100, &index, nullptr));
    profile = {three.data(), 0};
    EXPECT_EQ(0, FindIsoNoiseEntry(&profile, 100, &index, nullptr));
}

TEST(NoiseProfile, TablesOfTheNearestEntryFollowTheirKnots)
{
    const std::vector<uint16_t> values = Profile({0x8C, 0x8E, 0x92});
    const SdkNoiseProfile profile{values.data(), values.size()};
    std::unique_ptr<uint16_t[]> first, second, third;
    int32_t length = 0;
    // ISO 170 (taken as 16 bits: 65536 + 170) picks entry 1.
    ASSERT_EQ(0u, BuildNoiseTables(65536 + 170, first, second, third, length, &profile));
    EXPECT_EQ(4096, length);
    EXPECT_EQ(5, first[0]);
    EXPECT_EQ(41, first[4095]);
    EXPECT_EQ(6, second[0]);
    EXPECT_EQ(51, second[4095]);
    EXPECT_EQ(61, third[4095]);
    EXPECT_EQ(23, first[2048]) << "5 + 36 x 2048 / 4095, rounded";

    EXPECT_EQ(0x6002u, BuildNoiseTables(100, first, second, third, length, nullptr));
    const SdkNoiseProfile truncated{values.data(), values.size() - 1};
    EXPECT_EQ(0x6002u, BuildNoiseTables(100, first, second, third, length, &truncated));
    const std::vector<uint16_t> uneven = Profile({0x8C}, {{0, 1, 4095, 9, 0, 1, 2047, 9, 0, 1, 4095, 9}});
    SdkNoiseProfile unevenProfile{uneven.data(), uneven.size()};
    EXPECT_EQ(0x6002u, BuildNoiseTables(100, first, second, third, length, &unevenProfile));
    const std::vector<uint16_t> flatKnot = Profile({0x8C}, {{0, 1, 4095, 9, 7, 1, 7, 9, 0, 1, 4095, 9}});
    SdkNoiseProfile flatProfile{flatKnot.data(), flatKnot.size()};
    EXPECT_EQ(0x600Eu, BuildNoiseTables(100, first, second, third, length, &flatProfile));
    EXPECT_NE(nullptr, first.get()) << "the tables built before the failure stay";
    const std::vector<uint16_t> negative = Profile({0x8C}, {{0, 1, -5, 9, 0, 1, 4095, 9, 0, 1, 4095, 9}});
    SdkNoiseProfile negativeProfile{negative.data(), negative.size()};
    EXPECT_EQ(0x600Eu, BuildNoiseTables(100, first, second, third, length, &negativeProfile));
}

TEST(PiecewiseLinearLut, TablesAreZeroFilledAndWritesStayInside)
{
    std::unique_ptr<uint16_t[]> table;
    int32_t length = 0;
    const int16_t equal[] = {0, 0, 10, 100, 10, 200};
    EXPECT_EQ(0x600Eu, BuildPiecewiseLinearLut(3, equal, table, length));
    ASSERT_EQ(11, length);
    for (int32_t i = 0; i <= 10; ++i) EXPECT_EQ(10 * i, table[i]) << i;

    // Knots out of order write nothing for their pair; a knot past the end is cut off.
    const int16_t disordered[] = {5, 50, 2, 20, 40, 400, 8, 80};
    EXPECT_EQ(0u, BuildPiecewiseLinearLut(4, disordered, table, length));
    ASSERT_EQ(9, length);
    EXPECT_EQ(0, table[0]);
    EXPECT_EQ(20, table[2]);
    EXPECT_EQ(30, table[3]);
    EXPECT_EQ(80, table[8]);

    const int16_t halves[] = {-4, -3, 4, 0};
    EXPECT_EQ(0u, BuildPiecewiseLinearLut(2, halves, table, length));
    ASSERT_EQ(5, length);
    EXPECT_EQ(static_cast<uint16_t>(-2), table[0]) << "-1.5 rounds away from zero";
    EXPECT_EQ(static_cast<uint16_t>(-1), table[2]) << "-0.75 rounds to -1";
    EXPECT_EQ(0, table[4]);

    const int16_t negativeEnd[] = {0, 0, -1, 5};
    EXPECT_EQ(0x600Eu, BuildPiecewiseLinearLut(2, negativeEnd, table, length));
    EXPECT_EQ(nullptr, table.get());
    EXPECT_EQ(0x6F0Au, BuildPiecewiseLinearLut(2, nullptr, table, length));
    {
        ScopedStageAllocFailure failure(1);
        const int16_t line[] = {0, 0, 100, 100};
        EXPECT_EQ(0x6F01u, BuildPiecewiseLinearLut(2, line, table, length));
        EXPECT_EQ(nullptr, table.get());
    }
}

}  // namespace
