// The TIFF header builder: a golden layout of a small TIFF header, the value area and T,
// the pointer tags of both modes, rationals from floats, cut dates and the unswapped IPTC block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera_images/export/TiffBuilder.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/metadata/TiffTypeSize.h"
#include "tests/camera_images/export/TiffBlockReader.h"

using namespace PictavelCore;

namespace {

using exporttest::Big16;
using exporttest::Big32;
using exporttest::Laid;
using Block = exporttest::TiffBlockReader;

void AddLong(TiffBuilder& b, uint16_t tag, int32_t value) { b.AddLong(tag, value); }
void AddShort(TiffBuilder& b, uint16_t tag, int32_t value) { b.AddShort(tag, value); }
void AddFloat(TiffBuilder& b, uint16_t tag, float value) {
    TiffEntry e{tag, kTiffFloat, 1, &value};
    b.AddEntry(&e);
}

std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i && i % 16 == 0)
            out += '\n';
        else if (i)
            out += ' ';
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

TEST(TiffTypeSize, SizesOfEveryType) {
    const uint32_t expected[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 8, 8, 0, 0};
    for (uint32_t type = 0; type < std::size(expected); ++type) EXPECT_EQ(TiffTypeSize(type), expected[type]) << type;
    EXPECT_EQ(TiffValueBytes(kTiffRational, 0xFFFFFFFFu), 8ull * 0xFFFFFFFFull);
}

// The whole header of a small TIFF file, byte for byte: IFD 0 with a strip pointer, a float
// resolution, a 25-character date, an odd-length IPTC block and two IFD pointers, the
// thumbnail IFD 1 and the Exif IFD 3; the value area, then zeros up to T.
TEST(TiffBuilder, GoldenHeaderOfATiffFile) {
    TiffBuilder b(TiffBuilder::kTiffFile);
    b.SetMainImageBytes(24);
    b.AddIFD(0);
    AddLong(b, 256, 4);
    const uint16_t bits[3] = {8, 8, 8};
    TiffEntry e{258, kTiffShort, 3, bits};
    b.AddEntry(&e);
    AddLong(b, 273, 0);
    AddFloat(b, 282, 300.0f);
    const char date[] = "2026:03:14 09:26:53 +0100";  // 25 characters
    e = {306, kTiffAscii, uint32_t(sizeof date), date};
    b.AddEntry(&e);
    const uint8_t iptc[8] = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00};
    e = {33723, kTiffLong, 2, iptc};
    b.AddEntry(&e);
    AddLong(b, 34665, 3);
    b.SetNextIFD(1);
    b.AddIFD(1);
    AddLong(b, 273, 1);
    b.AddIFD(3);
    e = {36864, kTiffUndefined, 4, "0221"};
    b.AddEntry(&e);
    b.Layout();

    // IFD 0 at 8 (7 entries) ends at 0x62, IFD 1 at 0x74, IFD 3 ends at 0x86: V = 0xa0.
    // The value area holds 42 bytes, so T = (0xa0 + 42 + 31) rounded down to 16 = 0xe0.
    const std::string golden =
        "4d 4d 00 2a 00 00 00 08 00 07 01 00 00 04 00 00\n"  // header; IFD 0: 7 entries; 256
        "00 01 00 00 00 04 01 02 00 03 00 00 00 03 00 00\n"  // 258 SHORT 3 at V
        "00 a0 01 11 00 04 00 00 00 01 00 00 00 e0 01 1a\n"  // 273 = T; 282
        "00 05 00 00 00 01 00 00 00 a6 01 32 00 02 00 00\n"  // 282 RATIONAL at 0xa6; 306
        "00 14 00 00 00 ae 83 bb 00 04 00 00 00 02 00 00\n"  // 306 count 20 at 0xae; 33723
        "00 c2 87 69 00 04 00 00 00 01 00 00 00 74 00 00\n"  // 33723 at 0xc2; 34665 = IFD 3
        "00 62 00 01 01 11 00 04 00 00 00 01 00 00 00 f8\n"  // next: IFD 1; its 273 = T + 24
        "00 00 00 00 00 01 90 00 00 07 00 00 00 04 30 32\n"  // IFD 3: 36864 "0221"
        "32 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"  // no next IFD; zeros
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
        "00 08 00 08 00 08 00 00 75 30 00 00 00 64 32 30\n"  // V: 8, 8, 8; 30000/100; the date
        "32 36 3a 30 33 3a 31 34 20 30 39 3a 32 36 3a 35\n"
        "33 00 1c 02 00 00 02 00 04 00 00 00 00 00 00 00\n"  // 19 characters, NUL; IPTC as given
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";   // zeros up to T
    EXPECT_EQ(Hex(static_cast<const uint8_t*>(b.GetData()), b.GetSize()), golden);
    EXPECT_EQ(std::string(date).size(), 25u);  // the caller's text is not cut
}

TEST(TiffBuilder, ValueAreaStartsAtLeastSixteenBytesPastTheLastIfd) {
    for (int entries = 1; entries <= 6; ++entries) {
        TiffBuilder b(TiffBuilder::kTiffFile);
        b.AddIFD(0);
        for (int i = 0; i < entries; ++i) AddLong(b, uint16_t(256 + i), i);
        b.AddASCII(305, "1234567");  // the one value of the area, at V
        b.Layout();
        Block block(b);
        const uint32_t end = block.End(8);
        const uint32_t v = block.Find(8, 305).value;
        EXPECT_GE(v, end + 16) << entries;
        EXPECT_LT(v, end + 32) << entries;
        EXPECT_EQ(v % 16, 0u) << entries;
        EXPECT_GE(block.Size(), v + 8 + 16) << entries;
        EXPECT_EQ(block.Size() % 16, 0u) << entries;
    }
}

TEST(TiffBuilder, PointerTagsOfBothModes) {
    struct Expect {
        uint16_t tag;
        int32_t given;
        const char* patched;  // "T", "T+M", "IFD n", a number, or "none" (left out)
    };
    struct Case {
        int32_t mode;
        std::vector<Expect> expect;
    };
    const Case cases[] = {
        {TiffBuilder::kTiffFile,
         {{273, 0, "T"},
          {273, 1, "T+M"},
          {273, 7, "7"},
          {513, 5, "T"},
          {330, 9, "none"},
          {33424, 2, "IFD 2"},
          {34665, 3, "IFD 3"},
          {34853, 4, "IFD 4"},
          {40965, 3, "IFD 3"}}},
        {TiffBuilder::kExifBlock,
         {{273, 1, "T"},
          {513, 0, "T"},
          {330, 9, "none"},
          {33424, 2, "none"},
          {34665, 2, "IFD 2"},
          {34853, 4, "IFD 4"},
          {40965, 3, "IFD 3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TiffBuilder b(c.mode);
        b.SetMainImageBytes(1000);
        b.AddIFD(0);
        for (const Expect& x : c.expect) AddLong(b, x.tag, x.given);
        b.SetNextIFD(1);
        for (int ifd = 1; ifd <= 4; ++ifd) {
            b.AddIFD(ifd);
            AddShort(b, uint16_t(ifd), ifd);
        }
        b.Layout();
        Block block(b);
        std::vector<uint32_t> offsets = {block.FirstIfd()};
        for (int ifd = 1; ifd <= 4; ++ifd)
            offsets.push_back(offsets.back() + 2 + 12 * uint32_t(block.Entries(offsets.back()).size()) + 4);
        EXPECT_EQ(block.Next(offsets[0]), offsets[1]);
        EXPECT_EQ(block.Next(offsets[1]), 0u);
        const auto entries = block.Entries(offsets[0]);
        std::vector<Expect> kept;
        for (const Expect& x : c.expect)
            if (std::string(x.patched) != "none") kept.push_back(x);
        ASSERT_EQ(entries.size(), kept.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string want = kept[i].patched;
            uint32_t value = 0;
            if (want == "T")
                value = block.Size();
            else if (want == "T+M")
                value = block.Size() + 1000;
            else if (want.rfind("IFD ", 0) == 0)
                value = offsets[size_t(std::stoi(want.substr(4)))];
            else
                value = uint32_t(std::stoul(want));
            EXPECT_EQ(entries[i].tag, kept[i].tag);
            EXPECT_EQ(entries[i].value, value) << "tag " << entries[i].tag << " given " << kept[i].given;
            EXPECT_EQ(entries[i].type, kTiffLong);
        }
    }
}

// A pointer to offset 0 is a broken directory to every reader: it is left out.
TEST(TiffBuilder, PointersToIfdsThatWereNeverStartedAreLeftOut) {
    for (int32_t mode : {TiffBuilder::kTiffFile, TiffBuilder::kExifBlock}) {
        TiffBuilder b(mode);
        b.AddIFD(0);
        b.AddLong(256, 7);
        for (uint16_t tag : {33424, 34665, 34853, 40965}) b.AddLong(tag, 4);
        b.AddLong(37393, 42);
        b.Layout();
        Block block(b);
        EXPECT_EQ(block.Tags(8), (std::vector<uint16_t>{256, 37393})) << mode;
    }
}

TEST(TiffBuilder, FloatsAndDoublesBecomeRationalsOverOneHundred) {
    TiffBuilder b(TiffBuilder::kExifBlock);
    b.AddIFD(0);
    AddFloat(b, 282, 300.0f);
    AddFloat(b, 283, 72.125f);
    AddFloat(b, 37380, -0.5f);
    const double d = 1.999;
    TiffEntry e{37386, kTiffDouble, 1, &d};
    b.AddEntry(&e);
    b.Layout();
    Block block(b);
    struct Want {
        uint16_t tag, type;
        int32_t numerator;
    };
    for (const Want& w : {Want{282, kTiffRational, 30000}, Want{283, kTiffRational, 7212},
                          Want{37380, kTiffSRational, -50}, Want{37386, kTiffRational, 199}}) {
        const Laid l = block.Find(8, w.tag);
        EXPECT_EQ(l.type, w.type) << w.tag;
        EXPECT_EQ(l.count, 1u);
        EXPECT_EQ(int32_t(Big32(block.At(l.value))), w.numerator) << w.tag;
        EXPECT_EQ(Big32(block.At(l.value + 4)), 100u) << w.tag;
    }
}

TEST(TiffBuilder, DatesAreCutToTwentyBytesOnlyWhenLonger) {
    const std::string longDate = "2026:03:14 09:26:53.123456";
    const std::string exact = "2026:03:14 09:26:53";
    TiffBuilder b(TiffBuilder::kTiffFile);
    b.AddIFD(0);
    b.AddASCII(306, longDate);
    b.AddASCII(36867, exact);
    b.AddASCII(36868, longDate);
    b.AddASCII(270, longDate);  // not a date tag: kept whole
    b.Layout();
    Block block(b);
    for (uint16_t tag : {306, 36867, 36868}) {
        const Laid l = block.Find(8, tag);
        EXPECT_EQ(l.count, 20u) << tag;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.At(l.value)), 20), exact + '\0') << tag;
    }
    EXPECT_EQ(block.Find(8, 270).count, longDate.size() + 1);
}

TEST(TiffBuilder, ValuesAreSwappedByTypeExceptTheIptcBlock) {
    TiffBuilder b(TiffBuilder::kTiffFile);
    b.AddIFD(0);
    const uint16_t shorts[3] = {0x0102, 0x0304, 0x0506};
    TiffEntry e{258, kTiffShort, 3, shorts};
    b.AddEntry(&e);
    const uint32_t longs[2] = {0x01020304, 0x05060708};
    e = {279, kTiffLong, 2, longs};
    b.AddEntry(&e);
    const uint16_t pair[2] = {0x0A0B, 0x0C0D};  // two SHORTs inline
    e = {530, kTiffShort, 2, pair};
    b.AddEntry(&e);
    const uint8_t bytes[3] = {1, 2, 3};  // BYTE inline, left-justified
    e = {0, kTiffByte, 3, bytes};
    b.AddEntry(&e);
    const uint8_t iptc[5] = {0x1C, 0x02, 0x78, 0x00, 0x01};
    e = {33723, kTiffLong, 2, iptc};  // 8 bytes claimed: the caller supplies them padded
    uint8_t padded[8] = {};
    std::memcpy(padded, iptc, 5);
    e.data = padded;
    b.AddEntry(&e);
    b.Layout();
    Block block(b);
    const uint8_t* s = block.At(block.Find(8, 258).value);
    EXPECT_EQ(Hex(s, 6), "01 02 03 04 05 06");
    EXPECT_EQ(Hex(block.At(block.Find(8, 279).value), 8), "01 02 03 04 05 06 07 08");
    EXPECT_EQ(block.Find(8, 530).value, 0x0A0B0C0Du);
    EXPECT_EQ(block.Find(8, 0).value, 0x01020300u);
    EXPECT_EQ(Hex(block.At(block.Find(8, 33723).value), 8), "1c 02 78 00 01 00 00 00");
}

TEST(TiffBuilder, OddValuesArePaddedToAnEvenLength) {
    TiffBuilder b(TiffBuilder::kTiffFile);
    b.AddIFD(0);
    b.AddASCII(270, "abcd");    // 5 bytes
    b.AddASCII(271, "efghij");  // 7 bytes
    EXPECT_EQ(b.GetValueAreaLength(), 14u);
    b.Layout();
    Block block(b);
    EXPECT_EQ(block.Find(8, 271).value - block.Find(8, 270).value, 6u);
}

TEST(TiffBuilder, EntriesAreTakenAndTheDescriptorCleared) {
    TiffBuilder b(TiffBuilder::kTiffFile);
    b.AddIFD(0);
    b.AddASCII(270, "");  // adds nothing
    int32_t value = 5;
    TiffEntry e{256, kTiffLong, 1, &value};
    b.AddEntry(&e);
    EXPECT_EQ(e.tag, 0);
    EXPECT_EQ(e.count, 0u);
    EXPECT_EQ(e.data, nullptr);
    EXPECT_EQ(b.GetIFDCount(), 1);
    b.Layout();
    EXPECT_EQ(Block(b).Entries(8).size(), 1u);
    // After Layout the entries are gone and the block stays.
    EXPECT_EQ(b.GetValueAreaLength(), 0u);
    EXPECT_TRUE(b.IsAllocated());
}

TEST(TiffBuilder, RefusedEntriesThrow2110) {
    auto code = [](auto&& f) {
        try {
            f();
        } catch (PTErrorCodes c) {
            return int32_t(c);
        }
        return 0;
    };
    TiffBuilder b(TiffBuilder::kTiffFile);
    int32_t value = 1;
    TiffEntry e{256, kTiffLong, 1, &value};
    EXPECT_EQ(code([&] { b.AddEntry(&e); }), 2110);  // no IFD yet
    b.AddIFD(0);
    EXPECT_EQ(code([&] { b.AddEntry(nullptr); }), 2110);
    TiffEntry noData{270, kTiffAscii, 9, nullptr};
    EXPECT_EQ(code([&] { b.AddEntry(&noData); }), 2110);
    EXPECT_EQ(code([&] { b.AddIFD(8); }), 2110);
    EXPECT_EQ(code([&] { b.AddEntry(&e); }), 0);
}

}  // namespace
