#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/testing/AllocFailureInjector.h"
#include "imaging/metadata/IPTCNAARecord2.h"
#include "tests/imaging/metadata/IptcTestText.h"

using PictavelCore::IPTCNAARecord2;

namespace {

using Bytes = std::vector<uint8_t>;

// Indexes of the datasets these tests use.
constexpr int32_t kObjectName = 1;  // 2:05
constexpr int32_t kKeywords = 8;    // 2:25, repeatable
constexpr int32_t kByline = 25;     // 2:80
constexpr int32_t kCopyright = IPTCNAARecord2::kCopyrightNotice;
constexpr int32_t kContact = 37;        // 2:118, not compared
constexpr int32_t kCaption = 38;        // 2:120
constexpr int32_t kObjectPreview = 40;  // 2:125, 7360 bytes

// A dataset as a file carries it, written independently of the class.
Bytes DataSet(uint8_t number, const Bytes& data, uint8_t record = 2) {
    Bytes out = {0x1C, record, number, uint8_t(data.size() >> 8), uint8_t(data.size() & 0xFF)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
Bytes DataSet(uint8_t number, const std::string& text, uint8_t record = 2) {
    return DataSet(number, Bytes(text.begin(), text.end()), record);
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

using iptctest::Add;

struct Walked {
    int32_t index;
    std::string data;
    bool operator==(const Walked&) const = default;
};
std::vector<Walked> Walk(IPTCNAARecord2& record) {
    std::vector<Walked> out;
    int32_t index = -1;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    for (bool more = record.GetFirstDataSet(index, data, length); more;
         more = record.GetNextDataSet(index, data, length)) {
        out.push_back({index, std::string(reinterpret_cast<const char*>(data), length)});
    }
    return out;
}

TEST(IPTCNAARecord2, ANewRecordIsAZeroBufferOf4096Bytes) {
    IPTCNAARecord2 record;
    const uint8_t* block = nullptr;
    uint16_t length = 0;
    ASSERT_TRUE(record.GetBlock(block, length));
    EXPECT_EQ(length, 4096);
    EXPECT_EQ(Bytes(block, block + length), Bytes(4096, 0));
    EXPECT_EQ(record.UsedLength(), 0u);
    EXPECT_TRUE(Walk(record).empty());
}

TEST(IPTCNAARecord2, InitWritesTheRecordVersion) {
    IPTCNAARecord2 record;
    ASSERT_TRUE(Add(record, kCaption, "gone after Init"));
    record.Init();
    EXPECT_EQ(Walk(record), (std::vector<Walked>{{0, std::string("\0\3", 2)}}));
    EXPECT_EQ(record.UsedLength(), 7u);
    ASSERT_TRUE(Add(record, kObjectName, "Title"));
    EXPECT_EQ(Walk(record), (std::vector<Walked>{{0, std::string("\0\3", 2)}, {kObjectName, "Title"}}));
}

TEST(IPTCNAARecord2, AddDataSetKeepsToTheTable) {
    IPTCNAARecord2 record;
    EXPECT_TRUE(Add(record, kCopyright, std::string(128, 'c')));
    EXPECT_FALSE(Add(record, kCopyright, std::string(129, 'c')));
    EXPECT_FALSE(Add(record, IPTCNAARecord2::kNotInTable, "x"));
    EXPECT_FALSE(Add(record, -1, "x"));
    EXPECT_FALSE(record.AddDataSet(kCaption, nullptr, 0));
    EXPECT_TRUE(Add(record, kCaption, ""));
    EXPECT_EQ(Walk(record), (std::vector<Walked>{{kCopyright, std::string(128, 'c')}, {kCaption, ""}}));
}

// The object preview is far larger than one doubling of a small buffer would hold.
TEST(IPTCNAARecord2, GrowsAsFarAsADataSetNeedsAndNeverPast65535Bytes) {
    IPTCNAARecord2 record;
    const std::string preview(7360, 'p');
    ASSERT_TRUE(Add(record, kObjectPreview, preview));
    EXPECT_EQ(record.GetCapacity(), 8192u);
    int added = 1;
    while (Add(record, kObjectPreview, preview)) ++added;
    EXPECT_EQ(added, 8) << "8 x 7365 bytes fit below 65,535, a ninth does not";
    EXPECT_LE(record.GetCapacity(), IPTCNAARecord2::kMaxCapacity);
    const uint8_t* block = nullptr;
    uint16_t length = 0;
    ASSERT_TRUE(record.GetBlock(block, length));
    EXPECT_EQ(length, record.GetCapacity());
    EXPECT_EQ(Walk(record).size(), 8u);
    EXPECT_TRUE(Add(record, kCaption, std::string(2000, 'c'))) << "smaller datasets still fit";
    EXPECT_TRUE(record.Validate());
}

TEST(IPTCNAARecord2, AFailedGrowthLeavesTheRecordAsItWas) {
    IPTCNAARecord2 record;
    ASSERT_TRUE(Add(record, kObjectName, "kept"));
    const std::string preview(7360, 'p');
    {
        PictavelCore::AllocFailureInjector refuse(PictavelCore::AllocFailureInjector::Mode::kFailAtLeast, 5000);
        EXPECT_FALSE(Add(record, kObjectPreview, preview));
    }
    EXPECT_EQ(record.GetCapacity(), 4096u);
    EXPECT_EQ(Walk(record), (std::vector<Walked>{{kObjectName, "kept"}}));
}

TEST(IPTCNAARecord2, SetBlockNeedsAByteAfterTheLastDataSet) {
    // Datasets that fill 4096 bytes exactly: a new record's buffer has no byte to spare.
    Bytes block =
        Join({DataSet(5, "Title"), DataSet(120, std::string(2000, 'a')), DataSet(120, std::string(2000, 'b'))});
    block = Join({block, DataSet(118, std::string(4096 - block.size() - 5, 'x'))});
    ASSERT_EQ(block.size(), 4096u);
    IPTCNAARecord2 exact;
    EXPECT_FALSE(exact.SetBlock(block.data(), uint16_t(block.size())));

    Bytes padded = block;
    padded.push_back(0);
    IPTCNAARecord2 larger;
    ASSERT_TRUE(larger.SetBlock(padded.data(), uint16_t(padded.size())));
    EXPECT_EQ(larger.GetCapacity(), 4098u) << "one byte more than the block";
    EXPECT_EQ(larger.UsedLength(), 4096u);
    EXPECT_EQ(Walk(larger).size(), 4u);
}

TEST(IPTCNAARecord2, SetBlockRefusesWhatCannotBeHeld) {
    IPTCNAARecord2 record;
    ASSERT_TRUE(Add(record, kObjectName, "kept"));
    const Bytes huge(65535, 0);
    EXPECT_FALSE(record.SetBlock(huge.data(), 65535));
    EXPECT_FALSE(record.SetBlock(nullptr, 10));
    EXPECT_FALSE(record.SetBlock(huge.data(), 0));
    EXPECT_EQ(Walk(record), (std::vector<Walked>{{kObjectName, "kept"}}));

    Bytes largest = DataSet(125, std::string(7360, 'p'));
    largest.resize(65534, 0);
    ASSERT_TRUE(record.SetBlock(largest.data(), 65534));
    EXPECT_EQ(record.GetCapacity(), 65535u);
}

// Blocks from files and drivers: every walk ends inside the buffer (ASan checks the reads).
// A truncated dataset is tested at the very end of a buffer the block fills exactly.
TEST(IPTCNAARecord2, HostileBlocksEndTheWalkCleanly) {
    struct Case {
        const char* what;
        Bytes block;
        bool atBufferEnd;
        bool valid;
        size_t walked;
    };
    const Case cases[] = {
        {"a header cut after the marker", Bytes{0x1C}, true, false, 1},
        {"a header cut in the length", Bytes{0x1C, 2, 5, 0}, true, false, 1},
        {"a length past the end", Bytes{0x1C, 2, 120, 0x7F, 0xFF, 'a'}, true, false, 1},
        {"data cut short", Bytes{0x1C, 2, 120, 0, 5, 'a', 'b'}, true, false, 1},
        {"a record other than 2", Join({DataSet(5, "ok"), DataSet(90, "x", 1), DataSet(120, "later")}), false, false,
         1},
        {"over the table's maximum", DataSet(10, "12"), false, false, 1},
        {"not in the table, with data", DataSet(6, "x"), false, false, 1},
        {"not in the table, empty", DataSet(6, ""), false, true, 1},
        {"garbage between datasets", Join({DataSet(5, "a"), Bytes{7, 7}, DataSet(120, "b")}), false, true, 2},
        {"only padding", Bytes(16, 0), false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = c.block;
        if (c.atBufferEnd) {
            const std::string filler(IPTCNAARecord2::kInitialCapacity - 5 - c.block.size(), 'f');
            block = Join({DataSet(125, filler), c.block});
        }
        IPTCNAARecord2 record;
        EXPECT_EQ(record.SetBlock(block.data(), uint16_t(block.size())), c.valid);
        EXPECT_EQ(Walk(record).size(), c.walked);
        IPTCNAARecord2 other;
        EXPECT_EQ(record.IsEqual(other), other.IsEqual(record));
    }
}

// A camera file whose block is refused gets a fresh record with one warning dataset.
TEST(IPTCNAARecord2, ARefusedBlockIsReplacedByInit) {
    IPTCNAARecord2 record;
    const Bytes bad = {0x1C, 2, 120, 0x7F, 0xFF};
    ASSERT_FALSE(record.SetBlock(bad.data(), uint16_t(bad.size())));
    record.Init();
    ASSERT_TRUE(Add(record, kObjectName, "Warning: unreadable IPTC data"));
    EXPECT_EQ(Walk(record),
              (std::vector<Walked>{{0, std::string("\0\3", 2)}, {kObjectName, "Warning: unreadable IPTC data"}}));
}

TEST(IPTCNAARecord2, IsEqualComparesWhatDescribesThePicture) {
    auto make = [](std::initializer_list<std::pair<int32_t, std::string>> sets) {
        IPTCNAARecord2 record;
        record.Init();
        for (const auto& [index, text] : sets) EXPECT_TRUE(Add(record, index, text));
        return record;
    };
    struct Case {
        const char* what;
        IPTCNAARecord2 a, b;
        bool equal;
    };
    const Case cases[] = {
        {"only 2:118 differs", make({{kCaption, "c"}, {kContact, "one"}}), make({{kCaption, "c"}, {kContact, "two"}}),
         true},
        {"keywords in another order", make({{kKeywords, "alpha"}, {kKeywords, "beta"}}),
         make({{kKeywords, "beta"}, {kKeywords, "alpha"}}), true},
        {"a keyword more", make({{kKeywords, "alpha"}}), make({{kKeywords, "alpha"}, {kKeywords, "beta"}}), false},
        {"a keyword twice", make({{kKeywords, "alpha"}, {kKeywords, "alpha"}}), make({{kKeywords, "alpha"}}), false},
        {"keyword blanks", make({{kKeywords, " \talpha  "}}), make({{kKeywords, "alpha"}}), true},
        {"short keywords keep their blanks", make({{kKeywords, " a "}}), make({{kKeywords, "a"}}), false},
        {"trailing zeros", make({{kByline, std::string("Ann\0\0", 5)}}), make({{kByline, "Ann"}}), true},
        {"the later of two wins", make({{kCaption, "old"}, {kCaption, "new"}}), make({{kCaption, "new"}}), true},
        {"datasets in another order", make({{kCaption, "c"}, {kByline, "b"}}), make({{kByline, "b"}, {kCaption, "c"}}),
         true},
        {"a caption differs", make({{kCaption, "c"}}), make({{kCaption, "C"}}), false},
        {"a caption missing", make({{kCaption, "c"}}), make({}), false},
        {"no version on one side", make({{kCaption, "c"}}), IPTCNAARecord2(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b.IsEqual(c.a), c.equal) << c.what;
    }
}

TEST(IPTCNAARecord2, CopiesCarryBytesAndCursors) {
    IPTCNAARecord2 record;
    ASSERT_TRUE(Add(record, kObjectPreview, std::string(7360, 'p')));
    ASSERT_TRUE(Add(record, kCaption, "c"));
    int32_t index = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(record.GetFirstDataSet(index, data, length));

    IPTCNAARecord2 copy(record);
    EXPECT_EQ(copy.GetCapacity(), 8192u);
    ASSERT_TRUE(copy.GetNextDataSet(index, data, length)) << "the copy goes on where the original stood";
    EXPECT_EQ(index, kCaption);

    IPTCNAARecord2 assigned;
    assigned = record;
    EXPECT_EQ(assigned.UsedLength(), record.UsedLength());
    EXPECT_TRUE(assigned.IsEqual(record));
    ASSERT_TRUE(Add(assigned, kByline, "more"));
    EXPECT_FALSE(assigned.IsEqual(record));
}

}  // namespace
