#include <gtest/gtest.h>

#include <algorithm>

#include "sim/rawgen/Pcg32.h"
#include "sim/rawgen/SynthMosaic.h"

namespace {

using rawgen::SceneSpec;
using rawgen::SynthMosaic;

TEST(SynthMosaic, ASeedAlwaysMakesTheSameSceneAndAnotherSeedAnother)
{
    SceneSpec recipe;
    recipe.width = 67;
    recipe.height = 51;
    recipe.noise = 20;
    const rawgen::Mosaic a = SynthMosaic::Make(recipe, 5), b = SynthMosaic::Make(recipe, 5),
                         c = SynthMosaic::Make(recipe, 6);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.truthRgb, b.truthRgb);
    EXPECT_NE(a.samples, c.samples);
    ASSERT_EQ(67u * 51u, a.samples.size());
    ASSERT_EQ(3u * 67u * 51u, a.truthRgb.size());
    // The generator's first outputs are pinned, so fixtures stay the same on every machine.
    // (Seed 42, stream 54 is the generator's published reference sequence.)
    rawgen::Pcg32 random(42, 54);
    EXPECT_EQ(std::vector<uint32_t>({random.Next(), random.Next()}), std::vector<uint32_t>({0xA15C02B7u, 0x7B47F409u}));
}

TEST(SynthMosaic, WithoutNoiseEachSiteHoldsItsColourOfTheTruth)
{
    for (uint32_t bits : {8u, 12u, 14u}) {
        SceneSpec recipe;
        recipe.width = 40;
        recipe.height = 30;
        recipe.bits = bits;
        const rawgen::Mosaic m = SynthMosaic::Make(recipe, 3);
        const int32_t maximum = (1 << bits) - 1;
        for (uint32_t y = 0; y < recipe.height; ++y) {
            for (uint32_t x = 0; x < recipe.width; ++x) {
                const size_t i = static_cast<size_t>(y) * recipe.width + x;
                const size_t channel = (x + y) % 2 == 0 ? 1 : (y % 2 == 0 ? 0 : 2);
                ASSERT_EQ(m.truthRgb[3 * i + channel], m.At(x, y)) << x << "," << y;
                ASSERT_LE(m.At(x, y), maximum);
            }
        }
        EXPECT_EQ(maximum, *std::max_element(m.samples.begin(), m.samples.end())) << "highlights reach the maximum";
    }
}

TEST(SynthMosaic, FaultsAreLaidOverTheScene)
{
    SceneSpec recipe;
    recipe.width = 20;
    recipe.height = 10;
    recipe.tiles = {rawgen::SceneTile::kGreyRamp};
    recipe.defects = {{rawgen::ColumnDefect::Kind::kStuck, 3, 4095},
                      {rawgen::ColumnDefect::Kind::kOffset, 7, 100},
                      {rawgen::ColumnDefect::Kind::kPaired, 12, 0}};
    recipe.runs = {{4, 15, 10, -30}};
    const rawgen::Mosaic clean = SynthMosaic::Make({20, 10, 12, {rawgen::SceneTile::kGreyRamp}, 0, {}, {}}, 1);
    const rawgen::Mosaic m = SynthMosaic::Make(recipe, 1);
    for (uint32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(4095, m.At(3, y));
        EXPECT_EQ(clean.At(7, y) + 100, m.At(7, y));
        EXPECT_EQ(0, m.At(12, y));
        EXPECT_EQ(0, m.At(13, y));
    }
    for (uint32_t x = 15; x < 20; ++x) EXPECT_EQ(-30, m.At(x, 4));
    EXPECT_EQ(clean.At(14, 4), m.At(14, 4));
}

}  // namespace
