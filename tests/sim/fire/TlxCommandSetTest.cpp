#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "sim/fire/CameraFs.h"
#include "sim/fire/PropertyStore.h"
#include "sim/fire/TlxCommandSet.h"
#include "sim/firegen/CameraFsBuilder.h"

using namespace simfire;

namespace {

std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

std::vector<uint8_t> Texts(const std::string& a, const std::string& b) {
    std::vector<uint8_t> v = Text(a);
    std::vector<uint8_t> w = Text(b);
    v.insert(v.end(), w.begin(), w.end());
    return v;
}

std::vector<uint8_t> BigEndianValueOf(uint32_t value) { return firegen::BigEndianValue(value); }

class TlxCommandSetTest : public ::testing::Test {
protected:
    TlxCommandSetTest()
        : scoped_(clock_),
          fs_(config_.tree),
          properties_(config_.properties),
          commands_(config_, fs_, properties_, [this](uint32_t code) { events_.push_back(code); }) {}

    TlxAnswer Run(uint8_t opcode, uint16_t id, uint32_t offset, uint32_t length, std::vector<uint8_t> data = {}) {
        TlxCommand c;
        c.opcode = opcode;
        c.id = id;
        c.offset = offset;
        c.length = length;
        c.data = std::move(data);
        return commands_.Execute(c);
    }

    Platform::FakeClock clock_{1000};
    Platform::ScopedClock scoped_;
    CameraConfig config_;
    CameraFs fs_;
    PropertyStore properties_;
    std::vector<uint32_t> events_;
    TlxCommandSet commands_;
};

TEST_F(TlxCommandSetTest, DescriptorDecodesIdOffsetAndLength) {
    const uint8_t d[12] = {0xE2, 0, 0x12, 0x34, 0x01, 0x02, 0x03, 0x00, 0xFE, 0x00, 0, 0};
    const TlxCommand c = TlxCommand::Decode(d);
    EXPECT_EQ(c.opcode, 0xE2);
    EXPECT_EQ(c.id, 0x1234);
    EXPECT_EQ(c.offset, 0x010203u);
    EXPECT_EQ(c.length, 0xFE00u);
    const uint8_t inquiry[12] = {0x12, 0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(TlxCommand::Decode(inquiry).length, 48u);
}

TEST_F(TlxCommandSetTest, OpenBindsRootRecordListingsAndFiles) {
    ASSERT_EQ(Run(0xE0, 1, 0, 1, Text("")).code, 0u);
    TlxAnswer root = Run(0xE2, 1, 0, 32);
    ASSERT_EQ(root.code, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.data.data())), "TLX00042");
    const uint32_t listingSize =
        (uint32_t(root.data[20]) << 24) | (root.data[21] << 16) | (root.data[22] << 8) | root.data[23];
    ASSERT_EQ(Run(0xE0, 2, 0, 9, Text("TLX00042")).code, 0u);
    TlxAnswer listing = Run(0xE2, 2, 0, listingSize);
    ASSERT_EQ(listing.code, 0u);
    EXPECT_EQ(listing.data.size() % 32, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(listing.data.data())), "FIRMWARE");
    EXPECT_EQ(Run(0xE2, 2, 0, listingSize + 1).code, kCodePastEnd);
    ASSERT_EQ(Run(0xE0, 3, 0, 0, Text("\\TLX00042\\FIRMWARE\\FW0302.BIN")).code, 0u);
    EXPECT_EQ(Run(0xE2, 3, 4000, 96).code, 0u);
    EXPECT_EQ(Run(0xE2, 3, 4000, 97).code, kCodePastEnd);
    EXPECT_EQ(Run(0xE0, 4, 0, 0, Text("TLX00042\\NOPE")).code, kCodeNotFound);
    EXPECT_EQ(Run(0xE1, 3, 0, 0).code, 0u);
    EXPECT_EQ(Run(0xE2, 3, 0, 4).code, kCodeNotFound);
}

TEST_F(TlxCommandSetTest, ReadsAnswerExactlyTheRangeAskedFor) {
    const std::vector<uint8_t> firmware = firegen::PatternBytes(4096, 1);
    std::vector<uint8_t> rootRecord;
    ASSERT_EQ(fs_.Contents("", &rootRecord), 0u);
    std::vector<uint8_t> rootListing;
    ASSERT_EQ(fs_.Contents("TLX00042", &rootListing), 0u);
    ASSERT_GE(rootListing.size(), 64u);
    const std::vector<uint8_t> odd = firegen::PatternBytes(4097, 3);
    fs_.PutFile("TLX00042\\CARD0\\ODD.TIF", odd, 0);
    struct Row {
        const char* path;
        const std::vector<uint8_t>& whole;
        uint32_t offset;
        uint32_t length;
    };
    const Row rows[] = {
        {"TLX00042\\FIRMWARE\\FW0302.BIN", firmware, 0, 4096},
        {"TLX00042\\FIRMWARE\\FW0302.BIN", firmware, 1001, 7},
        {"TLX00042\\FIRMWARE\\FW0302.BIN", firmware, 4096, 0},
        {"TLX00042\\FIRMWARE\\FW0302.BIN", firmware, 4095, 2},
        {"", rootRecord, 16, 16},
        {"", rootRecord, 20, 13},
        {"TLX00042", rootListing, 32, 32},
        {"TLX00042", rootListing, uint32_t(rootListing.size()), 1},
        // Hosts ask for whole quadlets: the tail of an odd size reads with a zero pad.
        {"TLX00042\\CARD0\\ODD.TIF", odd, 4096, 1},
        {"TLX00042\\CARD0\\ODD.TIF", odd, 4096, 4},
        {"TLX00042\\CARD0\\ODD.TIF", odd, 4092, 8},
        {"TLX00042\\CARD0\\ODD.TIF", odd, 4096, 5},
        {"TLX00042\\CARD0\\ODD.TIF", odd, 4100, 0},
        {"TLX00042\\CARD0\\ODD.TIF", odd, 4101, 0},
    };
    uint16_t id = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " at " + std::to_string(row.offset) + "+" + std::to_string(row.length));
        ASSERT_EQ(Run(0xE0, id, 0, 0, Text(row.path)).code, 0u);
        const TlxAnswer answer = Run(0xE2, id, row.offset, row.length);
        const uint64_t end = uint64_t(row.offset) + row.length;
        if (end > ((row.whole.size() + 3) & ~size_t(3))) {
            EXPECT_EQ(answer.code, kCodePastEnd);
            EXPECT_TRUE(answer.data.empty());
        } else {
            ASSERT_EQ(answer.code, 0u);
            std::vector<uint8_t> expected(row.length, 0);
            for (uint64_t at = row.offset; at < std::min<uint64_t>(end, row.whole.size()); ++at) {
                expected[at - row.offset] = row.whole[at];
            }
            EXPECT_EQ(answer.data, expected);
        }
        ++id;
    }
}

TEST_F(TlxCommandSetTest, WritesExtendFilesAndFolderCommandsFollowTheTree) {
    ASSERT_EQ(Run(0xE6, 2, 0, 0, Text("TLX00042\\CARD0\\DCIM")).code, 0u);
    fs_.PutFile("TLX00042\\CARD0\\DCIM\\A.TIF", {}, 0);
    ASSERT_EQ(Run(0xE0, 7, 0, 0, Text("TLX00042\\CARD0\\DCIM\\A.TIF")).code, 0u);
    ASSERT_EQ(Run(0xE3, 7, 8, 4, {1, 2, 3, 4, 9, 9}).code, 0u);  // stored at the descriptor length
    std::vector<uint8_t> content;
    ASSERT_EQ(fs_.Contents("TLX00042\\CARD0\\DCIM\\A.TIF", &content), 0u);
    EXPECT_EQ(content, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Run(0xE6, 6, 0, 0, Text("TLX00042\\CARD0\\DCIM")).code, kCodeRefused);          // not empty
    EXPECT_EQ(Run(0xE6, 6, 0, 0, Text("TLX00042\\CARD0\\DCIM\\A.TIF")).code, kCodeNotFound);  // a file
    EXPECT_EQ(Run(0xE6, 3, 0, 0, Texts("TLX00042\\CARD0\\DCIM\\A.TIF", "B.TIF")).code, 0u);
    EXPECT_TRUE(fs_.Exists("TLX00042\\CARD0\\DCIM\\B.TIF"));
    EXPECT_EQ(Run(0xE6, 5, 0, 0, Text("TLX00042\\CARD0\\DCIM\\B.TIF")).code, 0u);
    EXPECT_EQ(Run(0xE6, 6, 0, 0, Text("TLX00042\\CARD0\\DCIM")).code, 0u);
    EXPECT_EQ(Run(0xE6, 6, 0, 0, Text("TLX00042\\CARD0\\DCIM")).code, kCodeNotFound);
}

TEST_F(TlxCommandSetTest, PropertiesKeepTheirKindSizeAndReadOnlyOnesRefuse) {
    TlxAnswer remaining = Run(0xE4, 2, 0, 4);
    ASSERT_EQ(remaining.code, 0u);
    EXPECT_EQ(remaining.data.size(), 4u);
    EXPECT_EQ(Run(0xE5, 2, 0, 4, {0, 0, 0, 1}).code, kCodeRefused);
    // The flags the camera source reads as single bytes.
    EXPECT_EQ(Run(0xE4, 1, 0, 1).data, std::vector<uint8_t>{0});  // storageFull
    EXPECT_EQ(Run(0xE4, 5, 0, 1).data, std::vector<uint8_t>{0});  // asyncCommandBusy
    EXPECT_EQ(Run(0xE5, 8, 0, 1, {0}).code, 0u);                  // saveEnable: one byte
    EXPECT_EQ(Run(0xE4, 8, 0, 1).data, std::vector<uint8_t>{0});
    EXPECT_EQ(Run(0xE5, 10, 0, 5, Text("ABCD")).code, 0u);  // any length
    EXPECT_EQ(properties_.Text("storageFolderName"), "ABCD");
    EXPECT_EQ(Run(0xE4, 999, 0, 4).code, kCodeNotFound);
}

TEST_F(TlxCommandSetTest, ARunningClockRunsOnFromWhatWasLastSet) {
    auto seconds = [this](uint32_t id) {
        std::vector<uint8_t> value;
        EXPECT_EQ(properties_.Get(id, &value), 0u);
        return value.size() == 4 ? uint32_t(value[0]) << 24 | value[1] << 16 | value[2] << 8 | value[3] : 0u;
    };
    const uint32_t id = 12;
    const uint32_t first = properties_.Number("clockSec");
    clock_.Advance(5000);
    EXPECT_EQ(seconds(id), first) << "a clock that is not run keeps its value";
    properties_.RunClock("clockSec");
    clock_.Advance(2500);
    EXPECT_EQ(seconds(id), first + 2);
    ASSERT_EQ(properties_.Set(id, BigEndianValueOf(1000)), 0u);
    EXPECT_EQ(seconds(id), 1000u);
    clock_.Advance(61000);
    EXPECT_EQ(seconds(id), 1061u) << "from what was last set";
    for (const auto& p : properties_.Current()) {
        if (p.key == "clockSec") {
            EXPECT_EQ(p.value, BigEndianValueOf(1061)) << "the camera returns with its clock";
        }
    }
}

TEST_F(TlxCommandSetTest, CaptureStoresOnTheChosenCardAndReportsShutterThenContents) {
    const uint32_t images = properties_.Number("storageImagesRemaining");
    ASSERT_EQ(Run(0xE6, 8, 0, 1, {1}).code, 0u);
    EXPECT_TRUE(fs_.Exists("TLX00042\\CARD0\\DCIM\\100\\IMG_0001.TIF"));
    EXPECT_EQ(events_, (std::vector<uint32_t>{kEventShutter, kEventContents}));
    EXPECT_EQ(properties_.Number("storageImagesRemaining"), images - 1);
    properties_.SetNumber("saveEnable", 0);
    ASSERT_EQ(Run(0xE6, 8, 0, 1, {1}).code, 0u);
    EXPECT_TRUE(fs_.Exists("TLX00042\\MEMORY\\IMG_0002.TIF"));
    ASSERT_EQ(Run(0xE6, 13, 0, 1, {1}).code, 0u);
    EXPECT_EQ(fs_.FileCount("TLX00042\\CARD0"), 0u);
    EXPECT_EQ(fs_.FileCount("TLX00042\\MEMORY"), 0u);
    EXPECT_EQ(events_.back(), kEventContents);
}

TEST_F(TlxCommandSetTest, CardsComeAndGoWithTheirPresenceBits) {
    commands_.InsertCard(1);
    EXPECT_TRUE(fs_.Exists("TLX00042\\CARD1"));
    EXPECT_EQ(properties_.Number("storageCardsPresent"), 3u);
    commands_.RemoveCard(0);
    EXPECT_FALSE(fs_.Exists("TLX00042\\CARD0"));
    EXPECT_EQ(properties_.Number("storageCardsPresent"), 2u);
    EXPECT_EQ(events_, (std::vector<uint32_t>{kEventCardInserted, kEventCardRemoved}));
}

TEST_F(TlxCommandSetTest, FirmwareInstallAnswersBusyThenANewRevision) {
    ASSERT_EQ(Run(0xE6, 9, 0, 1, {1}).code, 0u);
    EXPECT_EQ(Run(0x12, 0, 0, 48).code, kCodeBusy);
    EXPECT_EQ(Run(0xE4, 1, 0, 4).code, kCodeBusy);
    clock_.Advance(config_.installMs);
    TlxAnswer inquiry = Run(0x12, 0, 0, 48);
    ASSERT_EQ(inquiry.code, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inquiry.data[32])), config_.revisionAfterInstall);
}

TEST_F(TlxCommandSetTest, FormatRisesTo100ThenEmptiesTheCards) {
    fs_.PutFile("TLX00042\\CARD0\\X.TIF", {1, 2, 3}, 0);
    config_.formatError = 0x1040000;
    ASSERT_EQ(Run(0xE7, 7, 0, 1, {1}).code, 0u);
    EXPECT_EQ(properties_.Number("asyncCommandBusy"), 1u);
    clock_.Advance(config_.formatMs / 2);
    Run(0xE4, 6, 0, 4);
    EXPECT_EQ(properties_.Number("asyncCommandProgress"), 50u);
    EXPECT_EQ(fs_.FileCount("TLX00042\\CARD0"), 1u);
    clock_.Advance(config_.formatMs / 2);
    Run(0xE4, 6, 0, 4);
    EXPECT_EQ(properties_.Number("asyncCommandProgress"), 100u);
    EXPECT_EQ(properties_.Number("asyncCommandBusy"), 0u);
    EXPECT_EQ(properties_.Number("asyncCommandError"), 0x1040000u);
    EXPECT_EQ(fs_.FileCount("TLX00042\\CARD0"), 0u);
}

namespace {

// Bytes that lie elsewhere: counts what is read of them and can stop giving them.
class StoredPattern final : public firegen::StoredBytes {
public:
    explicit StoredPattern(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, uint64_t count, uint8_t* out) const override {
        if (gone || offset + count > bytes_.size()) return false;
        bytesRead += count;
        std::copy_n(bytes_.begin() + offset, count, out);
        return true;
    }
    bool gone = false;
    mutable uint64_t bytesRead = 0;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

TEST(CameraFsStoredFiles, AFileStoredElsewhereIsReadAsAskedForAndTakesItsBytesInBeforeAWrite) {
    const std::vector<uint8_t> picture = firegen::PatternBytes(100001, 7);
    auto stored = std::make_shared<StoredPattern>(picture);
    CameraFs fs(firegen::CameraFsBuilder::Typical().File("CARD0\\BIG.TIF", stored, 1234).Build());
    std::vector<uint8_t> listing;
    ASSERT_EQ(fs.Contents("TLX00042\\CARD0", &listing), 0u);
    ASSERT_EQ(listing.size(), 32u);
    EXPECT_EQ((listing[20] << 24) | (listing[21] << 16) | (listing[22] << 8) | listing[23], 100001)
        << "its size listed";
    EXPECT_EQ(stored->bytesRead, 0u) << "listing reads none of it";

    std::vector<uint8_t> range;
    ASSERT_EQ(fs.ReadRange("TLX00042\\CARD0\\BIG.TIF", 30000, 65024, &range), 0u);
    EXPECT_TRUE(std::equal(range.begin(), range.end(), picture.begin() + 30000));
    EXPECT_EQ(stored->bytesRead, 65024u) << "only the range asked for";
    ASSERT_EQ(fs.ReadRange("TLX00042\\CARD0\\BIG.TIF", 100000, 4, &range), 0u);
    EXPECT_EQ(range, (std::vector<uint8_t>{picture[100000], 0, 0, 0})) << "the tail of the last quadlet reads as zero";
    EXPECT_EQ(fs.ReadRange("TLX00042\\CARD0\\BIG.TIF", 100000, 8, &range), kCodePastEnd);

    // Bytes that can no longer be had fail the read: never other bytes in their place.
    stored->gone = true;
    EXPECT_EQ(fs.ReadRange("TLX00042\\CARD0\\BIG.TIF", 0, 16, &range), kCodeRefused);
    EXPECT_EQ(fs.WriteFile("TLX00042\\CARD0\\BIG.TIF", 0, {1}), kCodeRefused);
    stored->gone = false;
    // A write takes the bytes in first, then changes only what it writes.
    ASSERT_EQ(fs.WriteFile("TLX00042\\CARD0\\BIG.TIF", 10, {1, 2}), 0u);
    std::vector<uint8_t> whole;
    ASSERT_EQ(fs.Contents("TLX00042\\CARD0\\BIG.TIF", &whole), 0u);
    std::vector<uint8_t> expected = picture;
    expected[10] = 1;
    expected[11] = 2;
    EXPECT_EQ(whole, expected);
}
}  // namespace
