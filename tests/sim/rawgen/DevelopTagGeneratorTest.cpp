// The generators of raw develop data against hand-computed bytes: settings records with their two
// checksums, noise profiles and knot lists in both byte orders, and the V21 tags they land in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/SavedSettingsBuilder.h"

namespace {

TEST(DevelopTagGenerators, SettingsRecordsCarryBothChecksums)
{
    rawgen::SavedSettingsBuilder b;
    b.outputType = 6;
    b.preset = 2;
    b.values = {0x0102, 0x0304, 0x0506};
    b.rotation = 270;
    b.window = {4, 6, 40, 24};
    b.activeWidth = 40;
    b.activeHeight = 24;
    b.exposure = -5000;
    b.noiseLevel = 100;
    b.userValue = 0x01020304;
    b.userTriple = {1, 2, -1};
    const std::vector<uint8_t> r = b.Build();
    ASSERT_EQ(r.size(), 58u);
    const std::vector<uint8_t> head = {3, 6, 2, 1, 2, 3, 4, 5, 6, 1, 14, 0, 4, 0, 6, 0, 40, 0, 24, 0, 40, 0, 24, 4, 4};
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 1, r.begin() + 26), head);
    EXPECT_EQ(r[30], 0xEC) << "-5000 big-endian";
    EXPECT_EQ(r[31], 0x78);
    EXPECT_EQ(r[32], 100);
    uint32_t sum = 0;
    for (size_t i = 1; i < 34; ++i) sum += r[i];
    EXPECT_EQ(r[0], static_cast<uint8_t>(sum));
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 35, r.begin() + 42), (std::vector<uint8_t>{2, 24, 0, 1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 50, r.begin() + 58),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    sum = 0;
    for (size_t i = 35; i < 58; ++i) sum += r[i];
    EXPECT_EQ(r[34], static_cast<uint8_t>(sum));
    b.badChecksum = true;
    EXPECT_EQ(b.Build()[0], static_cast<uint8_t>(r[0] + 1));
}

TEST(DevelopTagGenerators, NoiseProfilesAndKnotLists)
{
    rawgen::NoiseProfileBuilder profile;
    profile.Add({0x8C, {1, 2, 3, 4, 5, 6}, 4095});
    EXPECT_EQ(profile.Values(), (std::vector<uint16_t>{1, 0x8C, 2, 2, 2, 0, 1, 4095, 2, 0, 3, 4095, 4, 0, 5, 4095, 6}));
    const std::vector<uint8_t> mm = profile.ProfileBytes(rawgen::ByteOrder::MM);
    const std::vector<uint8_t> ii = profile.ProfileBytes(rawgen::ByteOrder::II, 2);
    EXPECT_EQ(mm.size(), 34u);
    EXPECT_EQ(std::vector<uint8_t>(mm.begin(), mm.begin() + 4), (std::vector<uint8_t>{0, 1, 0, 0x8C}));
    EXPECT_EQ(ii.size(), 30u);
    EXPECT_EQ(std::vector<uint8_t>(ii.begin(), ii.begin() + 4), (std::vector<uint8_t>{1, 0, 0x8C, 0}));
    const std::vector<uint8_t> knots = rawgen::NoiseProfileBuilder::KnotBytes(
        {std::vector<rawgen::NoiseProfileBuilder::Knot>{{0, 5}, {4095, 60}}, {{{0, 6}}}, {}}, rawgen::ByteOrder::MM);
    EXPECT_EQ(knots, (std::vector<uint8_t>{0, 2, 0, 1, 0, 0, 0, 0, 0, 5, 0x0F, 0xFF, 0, 60, 0, 0, 0, 6}));
}

TEST(DevelopTagGenerators, V21FilesCarryTheDevelopTags)
{
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV21();
    rawgen::RawDevelopTags& d = builder.Options().develop;
    d.darkRows = {-3, -4};
    d.gains = {1, 2, 3};
    d.gainBlockWidth = 8;
    d.savedSettings = rawgen::SavedSettingsBuilder{}.Build();
    builder.Options().scene = rawgen::SceneSpec{};
    const std::vector<uint8_t> file = builder.Build();
    // The scene's samples are stored as 12-bit values shifted up by 4, big-endian.
    const uint32_t raw = builder.Tiff().BlobOffset(builder.Layout().rawBlob);
    const uint16_t first = builder.RawSamples()[0];
    EXPECT_EQ(file[raw], static_cast<uint8_t>((first << 4) >> 8));
    EXPECT_EQ(file[raw + 1], static_cast<uint8_t>(first << 4));
    EXPECT_LE(*std::max_element(builder.RawSamples().begin(), builder.RawSamples().end()), 4095);
    // The record sits in the file as built.
    const std::vector<uint8_t> record = rawgen::SavedSettingsBuilder{}.Build();
    EXPECT_NE(std::search(file.begin(), file.end(), record.begin(), record.end()), file.end());
}

}  // namespace
