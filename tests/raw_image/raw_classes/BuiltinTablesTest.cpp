// The per-model constants: tone tables A, B and C through their given entries, the built-in noise
// profiles from their first and last entries, and the per-model values.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raw_image/raw_classes/builtin_tables.h"

using namespace TethrixSdk;

namespace {

using builtin_tables::ToneTable;

TEST(BuiltinTables, ToneTablesHitTheirEntriesAndRiseToTheMaximum)
{
    struct Case {
        ToneTable table;
        std::vector<std::pair<int32_t, int32_t>> entries;
        int32_t firstMaximum;
    };
    const Case cases[] = {
        {ToneTable::A,
         {{16, 29}, {64, 158}, {128, 333}, {256, 676}, {512, 1337}, {1024, 2406}, {2048, 3565}, {3072, 4009}},
         3497},
        {ToneTable::B,
         {{16, 10}, {64, 83}, {128, 209}, {256, 508}, {512, 1200}, {1024, 2361}, {2048, 3594}, {3072, 3985}},
         4086},
        {ToneTable::C,
         {{16, 23}, {64, 133}, {128, 282}, {256, 577}, {512, 1148}, {1024, 2144}, {2048, 3328}, {3072, 3869}},
         4092},
    };
    for (const Case& c : cases) {
        const std::vector<uint16_t>& t = builtin_tables::Tone(c.table);
        ASSERT_EQ(t.size(), 4096u);
        EXPECT_EQ(t[0], 0);
        for (auto [x, y] : c.entries) EXPECT_EQ(t[static_cast<size_t>(x)], y) << x;
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
        EXPECT_EQ(t[static_cast<size_t>(c.firstMaximum) - 1], 4094);
        EXPECT_EQ(t[static_cast<size_t>(c.firstMaximum)], 4095);
        EXPECT_EQ(t.back(), 4095);
        // Between two entries the straight line, truncated.
        EXPECT_EQ(t[20], builtin_tables::Interpolate(16, c.entries[0].second, 64, c.entries[1].second, 20));
    }
    EXPECT_TRUE(builtin_tables::Tone(ToneTable::None).empty());
}

TEST(BuiltinTables, NoiseProfilesRunFromTheirFirstToTheirLastEntry)
{
    const std::vector<uint16_t>& one = builtin_tables::NoiseProfile(1);
    ASSERT_EQ(one[0], 10);
    ASSERT_EQ(one.size(), 1u + 10 + 15 * 10);
    EXPECT_EQ(one[1], 0x8F);
    EXPECT_EQ(one[10], 0x98);
    std::vector<uint16_t> firstSigmas;
    for (size_t k = 0; k < 10; ++k) firstSigmas.push_back(one[11 + 15 * k + 3 + 1]);
    EXPECT_EQ(firstSigmas, (std::vector<uint16_t>{4, 13, 22, 31, 40, 48, 57, 66, 75, 84}));
    const uint16_t* block = one.data() + 11;
    EXPECT_EQ(std::vector<uint16_t>(block, block + 15),
              (std::vector<uint16_t>{2, 2, 2, 0, 4, 4095, 43, 0, 4, 4095, 43, 0, 4, 4095, 46}));
    const uint16_t* last = one.data() + 11 + 15 * 9;
    EXPECT_EQ(std::vector<uint16_t>(last + 3, last + 15),
              (std::vector<uint16_t>{0, 84, 4095, 234, 0, 78, 4095, 228, 0, 93, 4095, 255}));
    EXPECT_EQ(builtin_tables::NoiseProfile(4), one);
    EXPECT_EQ(builtin_tables::NoiseProfile(5), builtin_tables::NoiseProfile(3));
    EXPECT_EQ(builtin_tables::NoiseProfile(3)[0], 5);
    EXPECT_EQ(builtin_tables::NoiseProfile(2)[1], 0x89);
    const std::vector<uint16_t>& six = builtin_tables::NoiseProfile(6);
    const uint16_t* sixLast = six.data() + 11 + 15 * 9;
    EXPECT_EQ(sixLast[4], 11);
    EXPECT_EQ(sixLast[14], 43);
    EXPECT_TRUE(builtin_tables::NoiseProfile(0).empty());
}

TEST(BuiltinTables, PerModelValues)
{
    struct Case {
        int32_t id;
        uint16_t flat;
        uint32_t calibration;
        uint32_t noise;
        ToneTable tone;
        int32_t noiseTable;
        int32_t sharpen;
    };
    const Case cases[] = {{11, 100, 7, 2, ToneTable::A, 1, 67},  {13, 0, 16, 0, ToneTable::B, 2, 0},
                          {17, 160, 2, 2, ToneTable::A, 5, 67},  {18, 160, 16, 8, ToneTable::C, 6, 67},
                          {19, 0, 0, 0, ToneTable::None, 0, 67}, {22, 100, 3, 0, ToneTable::None, 4, 67}};
    for (const Case& c : cases) {
        const builtin_tables::ModelValues* m = builtin_tables::FindModel(c.id);
        ASSERT_NE(m, nullptr) << c.id;
        EXPECT_EQ(m->flatThreshold, c.flat);
        EXPECT_EQ(m->calibrationRevision, c.calibration);
        EXPECT_EQ(m->noiseRevision, c.noise);
        EXPECT_EQ(m->tone, c.tone);
        EXPECT_EQ(m->noiseTable, c.noiseTable);
        EXPECT_EQ(m->sharpenLevel, c.sharpen);
    }
    EXPECT_EQ(builtin_tables::FindModel(10), nullptr);
    EXPECT_EQ(builtin_tables::FindModel(23), nullptr);
}

}  // namespace
