#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/fire/CameraFs.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/firegen/CameraPropertyFileWriter.h"

using namespace firegen;

namespace {

uint32_t Be32At(const std::vector<uint8_t>& v, size_t at) {
    return (uint32_t(v[at]) << 24) | (uint32_t(v[at + 1]) << 16) | (uint32_t(v[at + 2]) << 8) | v[at + 3];
}
uint16_t Be16At(const std::vector<uint8_t>& v, size_t at) { return uint16_t((v[at] << 8) | v[at + 1]); }

}  // namespace

TEST(CameraPropertyFileWriter, RecordsTerminatorExtrasAndTexts) {
    const auto props = TypicalProperties();
    const std::vector<uint8_t> file = CameraPropertyFileWriter::Write(props);
    ASSERT_GE(file.size(), 8u + 84u * (props.size() + 1));
    EXPECT_EQ(Be32At(file, 0), props.size());
    EXPECT_EQ(Be32At(file, 4), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[8])), "Storage") << "the first group heads the list";
    EXPECT_EQ(Be32At(file, 8 + 64), 20u);
    EXPECT_EQ(Be32At(file, 8 + 68), 7u) << "a group";
    EXPECT_EQ(Be32At(file, 8 + 84 * props.size() + 64), 0u);  // the terminator
    // "storageCard" has a tip and two items: three entries, each naming its text.
    size_t card = 0;
    while (props[card].key != "storageCard") ++card;
    const size_t record = 8 + 84 * card;
    EXPECT_EQ(Be16At(file, record + 74) & 0xFF, kAccessWritable | kAccessVisible);
    const uint16_t extra = Be16At(file, record + 72);
    ASSERT_NE(extra, 0u);
    const size_t entry = 8 + extra;
    EXPECT_EQ(Be32At(file, entry), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[8 + Be32At(file, entry + 4)])), props[card].tip);
    EXPECT_EQ(Be32At(file, entry + 8), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[8 + Be32At(file, entry + 12)])), "CARD0");
    EXPECT_EQ(file.back(), 0u);
}

TEST(CameraPropertyFileWriter, CorruptVariants) {
    auto props = TypicalProperties();
    PropertySpec tipped = props[0];
    tipped.id = 40;
    tipped.tip = "second";
    props.push_back(tipped);
    const auto normal = CameraPropertyFileWriter::Write(props);
    EXPECT_TRUE(CameraPropertyFileWriter::Write(props, PropertyFileFault::kEmpty).empty());
    EXPECT_EQ(CameraPropertyFileWriter::Write(props, PropertyFileFault::kTrailingPartialRecord).size(),
              normal.size() + 40);
    const auto unterminated = CameraPropertyFileWriter::Write(props, PropertyFileFault::kUnterminatedText);
    EXPECT_NE(unterminated[8 + 31], 0u);
    EXPECT_NE(unterminated[8 + 63], 0u);
    const auto pastEnd = CameraPropertyFileWriter::Write(props, PropertyFileFault::kExtraOffsetPastEnd);
    size_t card = 0;
    while (props[card].key != "storageCard") ++card;
    EXPECT_GT(Be16At(pastEnd, 8 + 84 * card + 72) + 8u, pastEnd.size());
    const auto shared = CameraPropertyFileWriter::Write(props, PropertyFileFault::kSharedTipEntry);
    EXPECT_EQ(Be16At(shared, 8 + 84 * card + 72), Be16At(shared, 8 + 84 * (props.size() - 1) + 72));
}

TEST(CameraFs, FolderRecordsCarryTheirListingSizeAndKnobsShowThrough) {
    CameraFsBuilder builder = CameraFsBuilder::Typical();
    builder.File("MEMORY\\ABCDEFGHIJKLMNOP", {1, 2, 3}, 0);  // exactly 16 bytes: no NUL
    builder.ImageWithCompanion("CARD0", "IMG_0001.TIF", {9}, {8, 8});
    builder.ListingPad("CARD0", 7);
    builder.SizeOverride("MEMORY", 0xFFFFFFF0u);
    simfire::CameraFs fs(builder.Build());
    std::vector<uint8_t> root;
    ASSERT_EQ(fs.Contents("", &root), 0u);
    std::vector<uint8_t> top;
    ASSERT_EQ(fs.Contents("TLX00042", &top), 0u);
    EXPECT_EQ(Be32At(root, 20), top.size());
    std::vector<uint8_t> memory;
    ASSERT_EQ(fs.Contents("TLX00042\\MEMORY", &memory), 0u);
    ASSERT_EQ(memory.size(), 32u);
    EXPECT_EQ(std::memcmp(memory.data(), "ABCDEFGHIJKLMNOP", 16), 0);
    EXPECT_EQ(memory[16], 0u);  // the time follows at once
    std::vector<uint8_t> card;
    ASSERT_EQ(fs.Contents("tlx00042\\card0", &card), 0u);
    EXPECT_EQ(card.size(), 2u * 32u + 7u);
    EXPECT_EQ(Be32At(card, 32 + 24), kFlagResource);
    // The top listing: FIRMWARE, IMAGER, PROPERTY, MEMORY (size overridden), CARD0.
    EXPECT_EQ(Be32At(top, 3 * 32 + 20), 0xFFFFFFF0u);
    EXPECT_EQ(Be32At(top, 4 * 32 + 20), card.size());
}
