// The TIFF reader against files of the raw-file generator: round trips of each class's
// tag set in both byte orders, the reader's limits, searching, sorting, rewriting and
// broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/TiffBuilder.h"

using namespace TethrixSdk;

namespace {

using rawgen::ByteOrder;
using rawgen::RawClass;
using rawgen::RawFileBuilder;
using rawgen::TiffBuilder;
using rawgen::TiffIfd;
using rawgen::TiffRef;

struct Parsed {
    SdkStatus status = sdk_status::kOk;
    SdkTiffHeader header{};
    SdkResolutionInfo resolution{};
};

Parsed Parse(const std::vector<uint8_t>& file, uint32_t offset, SdkLookTable* looks = nullptr, bool limit = true,
             size_t length = 0)
{
    Parsed p;
    SdkTiffReader reader;
    reader.Reset();
    uint32_t first = 0;
    EXPECT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
    p.status =
        reader.ParseIfd(file.data(), length ? length : file.size(), offset, p.header, &p.resolution, looks, limit);
    return p;
}

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// One IFD of nine or more entries built by `fill`, in the given byte order.
std::vector<uint8_t> SingleIfd(ByteOrder order, void (*fill)(TiffIfd&), TiffBuilder* keep = nullptr)
{
    TiffBuilder tiff(order);
    fill(tiff.AddIfd());
    tiff.Ifd(0).PadToEntries(9);
    std::vector<uint8_t> bytes = tiff.Build();
    if (keep) *keep = tiff;
    return bytes;
}

const ByteOrder kOrders[] = {ByteOrder::II, ByteOrder::MM};

const char* OrderName(ByteOrder order) { return order == ByteOrder::II ? "II" : "MM"; }

}  // namespace

TEST(TiffReader, RawFilesOfEveryClassReadBackTheirTags)
{
    struct Case {
        const char* name;
        RawFileBuilder builder;
    };
    std::vector<Case> cases = {
        {"family 0", RawFileBuilder::Family0Raw()},      {"V21 1.0", RawFileBuilder::RawV21(0x01000000)},
        {"V21 2.0", RawFileBuilder::RawV21(0x02000000)}, {"V23 1.0", RawFileBuilder::RawV23(0x01000000)},
        {"V23 2.2", RawFileBuilder::RawV23(0x02020000)}, {"V30 lossless", RawFileBuilder::RawV30(true)},
        {"V30 plain", RawFileBuilder::RawV30(false)},    {"Mode3", RawFileBuilder::Mode3Tiff()},
    };
    for (Case& c : cases) {
        for (ByteOrder order : kOrders) {
            SCOPED_TRACE(std::string(c.name) + " " + OrderName(order));
            c.builder.Options().order = order;
            c.builder.Options().v30.chromaTransform = -5;  // a signed value in a LONG field
            const std::vector<uint8_t> file = c.builder.Build();
            const rawgen::RawFileLayout& layout = c.builder.Layout();
            const TiffBuilder& tiff = c.builder.Tiff();
            const rawgen::RawFileOptions& o = c.builder.Options();

            SdkTiffReader reader;
            uint32_t first = 0;
            ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
            EXPECT_EQ(first, tiff.IfdOffset(0));
            EXPECT_EQ(reader.IsBigEndian(), order == ByteOrder::MM);

            SdkLookTable looks;
            const Parsed ifd0 = Parse(file, first, &looks);
            ASSERT_EQ(ifd0.status, 0u);
            const SdkTiffHeader& h = ifd0.header;
            EXPECT_EQ(h.BigEndian, order == ByteOrder::MM ? 1u : 0u);
            EXPECT_EQ(Text(h.Model, 16), o.model);
            EXPECT_EQ(Text(h.DateTime, 20), "2026:12:12 10:11:12");
            EXPECT_EQ(h.TagsUnordered, 0);
            EXPECT_GE(h.EntryCount, 9);

            if (o.rawClass == RawClass::Family0) {
                EXPECT_EQ(Text(h.ImageDescription, 512), "A12");
                EXPECT_EQ(h.SubIFDs[0], tiff.IfdOffset(layout.sub0));
                EXPECT_EQ(h.SubIFDs[1], tiff.IfdOffset(layout.sub1));
                EXPECT_EQ(h.GrayResponseCurveCount, 256u);
                EXPECT_EQ(h.Block65535[0], 3);   // shading entry
                EXPECT_EQ(h.Block65535[16], 5);  // unpack level entry, level 1
                EXPECT_EQ(h.Block65535[17], 1);
                EXPECT_EQ(h.Block65535[32], 0);  // end of the entries
                EXPECT_EQ(h.Block65535[40], 1);
                EXPECT_EQ(h.StripOffsets[0], tiff.BlobOffset(layout.thumbnailBlob));
                const Parsed sub1 = Parse(file, h.SubIFDs[1]);
                ASSERT_EQ(sub1.status, 0u);
                EXPECT_EQ(sub1.header.ImageWidth, o.width);
                EXPECT_EQ(sub1.header.StripOffsets[0], tiff.BlobOffset(layout.rawBlob));
                EXPECT_EQ(sub1.header.StripByteCounts[0], o.width * o.height);
                EXPECT_EQ(sub1.resolution.ResolutionUnit, 2u);
                EXPECT_EQ(sub1.resolution.XResolution[0], 300);
                continue;
            }
            EXPECT_EQ(h.ImageNumber, o.imageNumber);
            EXPECT_EQ(h.SamplesPerPixel, 3);
            EXPECT_EQ(h.MakerIfdOffset, tiff.IfdOffset(layout.maker));
            EXPECT_EQ(Text(h.Model2, 20), o.model + " body");
            const Parsed maker = Parse(file, h.MakerIfdOffset, &looks);
            ASSERT_EQ(maker.status, 0u);
            const SdkTiffHeader& m = maker.header;
            if (o.rawClass == RawClass::Mode3) {
                EXPECT_EQ(h.ImageWidth, o.width);
                EXPECT_EQ(h.StripOffsets[0], tiff.BlobOffset(layout.rawBlob));
                EXPECT_EQ(h.NextIfdOffset, tiff.IfdOffset(layout.ifd1));
                EXPECT_EQ(ifd0.resolution.YResolution[0], 300);
                EXPECT_EQ(m.TextACount, 13u);
                ASSERT_LT(m.TextAOffset, file.size());
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + m.TextAOffset)), "caption text");
                EXPECT_EQ(m.Extension3Value, 250);
                EXPECT_EQ(m.SettingsRecordCount, 34u);
                EXPECT_EQ(m.PresetTriples[5][0], 2);
                continue;
            }
            EXPECT_EQ(ifd0.header.ExposureTimeNum, 1);
            EXPECT_EQ(ifd0.header.ExposureTimeDen, 125);
            EXPECT_FLOAT_EQ(ifd0.header.FNumber, 5.6f);
            EXPECT_FLOAT_EQ(ifd0.header.ExposureIndex, 100.0f);
            EXPECT_EQ(h.SubIFDs[0], tiff.IfdOffset(layout.sub0));
            EXPECT_EQ(m.FileVersion, o.fileVersion);
            EXPECT_EQ(m.ActiveWidth, o.width - 8);
            EXPECT_EQ(m.CaptureBalanceMode, 2);
            if (o.rawClass == RawClass::V21 || o.rawClass == RawClass::V30) {
                // Raw files carry colour sets over 4096 and sensitivities equal to the exposure index.
                EXPECT_EQ(m.Matrix2020[4][0], 5000);
                EXPECT_EQ(m.Matrix2020[4][1], 4096);
                EXPECT_EQ(m.Matrix2020[4][2], -700);
                EXPECT_EQ(m.Matrix2300[1], 4096);
                EXPECT_EQ(m.PresetTriples[4][4], 1900);
                EXPECT_FLOAT_EQ(m.SensitivityPairs[3][0], 100.0f);
                EXPECT_FLOAT_EQ(m.SensitivityPairs[3][1], 100.0f);
            } else if (o.rawClass == RawClass::V23) {
                // V23 files carry an output matrix over 4096, their neutral triples and sensitivities
                // equal to the exposure index.
                EXPECT_EQ(m.Matrix2020[4][0], 4096);
                EXPECT_EQ(m.Matrix2300[0], 4600);
                EXPECT_EQ(m.Matrix2300[1], 4096);
                EXPECT_EQ(m.PresetTriples[4][4], 2450);
                EXPECT_FLOAT_EQ(m.SensitivityPairs[3][0], 100.0f);
                EXPECT_FLOAT_EQ(m.SensitivityPairs[3][1], 100.0f);
            } else {
                EXPECT_EQ(m.Matrix2020[4][0], 4096);
                EXPECT_EQ(m.Matrix2020[4][8], 4096);
                EXPECT_EQ(m.Matrix2020[4][2], 0);
                EXPECT_EQ(m.Matrix2300[1], 1000);
                EXPECT_EQ(m.PresetTriples[4][4], 3);
                EXPECT_FLOAT_EQ(m.SensitivityPairs[3][0], 1.5f);
                EXPECT_FLOAT_EQ(m.SensitivityPairs[3][1], 1.25f);
            }

            const Parsed sub1 = Parse(file, h.SubIFDs[1]);
            ASSERT_EQ(sub1.status, 0u);
            EXPECT_EQ(sub1.header.ImageWidth, o.width);
            EXPECT_EQ(sub1.header.BitsPerSample[0], 12);
            EXPECT_EQ(sub1.header.Compression, o.lossless ? 7 : 1);
            EXPECT_EQ(sub1.header.StripOffsets[0], tiff.BlobOffset(layout.rawBlob));
            EXPECT_EQ(sub1.header.GrayResponseCurveCount, o.rawClass == RawClass::V23 ? 256u : 4096u);
            // The strip count covers the stored data: the whole stream when compressed.
            EXPECT_EQ(uint64_t{sub1.header.StripOffsets[0]} + sub1.header.StripByteCounts[0], file.size());
            if (o.lossless) {
                EXPECT_EQ(file[sub1.header.StripOffsets[0]], 0xFF);
                EXPECT_EQ(file[sub1.header.StripOffsets[0] + 1], 0xD8);
                EXPECT_EQ(file[file.size() - 2], 0xFF);
                EXPECT_EQ(file[file.size() - 1], 0xD9);
            } else {
                EXPECT_EQ(sub1.header.StripByteCounts[0], o.width * o.height * 2);
            }
            // V21 and V30 carry the tone table their maker-IFD check requires; V23 does not.
            EXPECT_EQ(m.ToneTableCount, o.rawClass == RawClass::V23 ? 0u : 4096u);
            if (o.rawClass == RawClass::V21 || o.rawClass == RawClass::V30) {
                EXPECT_EQ(m.Short2330, 7);
                EXPECT_EQ(m.Rational2331[0], 5);
                EXPECT_EQ(m.Rational2331[1], 7);
                EXPECT_EQ(m.CameraToneTableCount, 4096u) << "a camera tone curve over every 12-bit sample";
            }
            if (o.rawClass == RawClass::V23) {
                EXPECT_EQ(m.ToneEncodeTableCount, 4096u);
                EXPECT_EQ(m.ToneDecodeTableCount, 3613u);
                EXPECT_EQ(m.DefaultToneTableCount, o.versionTwoTags ? 4096u : 0u);
                EXPECT_EQ(m.CameraToneLookCount, o.versionTwoTags ? 4096u : 0u);
            }
            if (o.rawClass == RawClass::V30) {
                EXPECT_EQ(m.ChromaWeightScale, 64u);
                EXPECT_EQ(m.ChromaTransform, -5);
                EXPECT_EQ(m.NoiseRevision, 17u);
                EXPECT_EQ(m.CurveTableCount, 4096u);
                EXPECT_EQ(looks.CountLooks(true, true), 1);
                TableView<uint16_t> curve;
                ASSERT_EQ(looks.GetLookData(0, curve), 0u);
                EXPECT_EQ(curve.size(), 4096u);
                EXPECT_EQ(curve[4095], 4095);
                SdkLookName name;
                name.look = 2;
                ASSERT_EQ(looks.GetLookName(name, true, false), 0u);
                EXPECT_STREQ(name.name, "Studio");
            }
        }
    }
}

TEST(TiffReader, FieldsOfEveryTypeAndTheirAbsentMarkers)
{
    for (ByteOrder order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        const std::vector<uint8_t> file = SingleIfd(order, [](TiffIfd& ifd) {
            ifd.Add(256, rawgen::kShort, {640});  // SHORT taken for a field of any type
            ifd.Add(257, rawgen::kLong, {480});
            ifd.Add(258, rawgen::kShort, {12, 12, 12});          // out of line
            ifd.Add(259, rawgen::kLong, {7});                    // type required: ignored
            ifd.AddAscii(271, "Abc");                            // four bytes: held in the entry
            ifd.Add(273, rawgen::kLong, {1, 2, 3, 4, 5, 6, 7});  // clipped to five
            ifd.Add(1036, rawgen::kShort, {11, 12, 13});
            ifd.Add(2351, rawgen::kSShort, {static_cast<uint32_t>(-3), 4});
            ifd.AddRationals(37380, {-1, 3}, rawgen::kSRational);
            ifd.Add(37383, rawgen::kShort, {5});
            ifd.Add(1002, rawgen::kLong, {77});
            ifd.Add(3125, rawgen::kLong, {9});
            ifd.AddBytes(33422, rawgen::kByte, {0, 1, 1, 2});
            ifd.Add(33723, rawgen::kLong, {1, 2, 3});
            ifd.AddRationals(1033, {1, 2, 3, 4});
        });
        const Parsed p = Parse(file, 8);
        ASSERT_EQ(p.status, 0u);
        const SdkTiffHeader& h = p.header;
        EXPECT_EQ(h.ImageWidth, 640u);
        EXPECT_EQ(h.ImageLength, 480u);
        EXPECT_EQ(h.BitsPerSample[2], 12);
        EXPECT_EQ(h.Compression, 0);
        EXPECT_EQ(Text(h.Make, 16), "Abc");
        EXPECT_EQ(h.StripOffsets[4], 5u);
        EXPECT_EQ(h.BalanceValues[2], 13);
        EXPECT_EQ(h.Shorts2351[0], -3);
        EXPECT_EQ(h.Shorts2351[1], 4);
        EXPECT_FLOAT_EQ(h.ExposureBiasValue, -1.0f / 3.0f);
        EXPECT_EQ(h.MeteringMode, 5);
        EXPECT_EQ(h.Extension3Value, 77);
        EXPECT_EQ(h.AdjustmentUsable, 1u);
        EXPECT_FLOAT_EQ(h.Floats1033[1], 0.75f);
        const uint8_t pattern[4] = {0, 1, 1, 2};
        EXPECT_EQ(std::memcmp(&h.CFAPattern, pattern, 4), 0);
        EXPECT_EQ(h.IptcLength, 12u);
        EXPECT_GT(h.IptcEntryPos, 8u);
        // Absent values keep their markers.
        EXPECT_EQ(h.FNumber, -9999.0f);
        EXPECT_EQ(h.ExposureIndex, -9999.0f);
        EXPECT_EQ(h.FocalLength, -9999.0f);
        EXPECT_EQ(h.SubjectDistance, -9999.0f);
        EXPECT_EQ(h.Flash, -9999);
        EXPECT_EQ(h.ExposureProgram, -9999);
        EXPECT_EQ(h.ExposureTimeNum, -9999);
        EXPECT_EQ(h.ExposureTimeDen, 1);
        EXPECT_EQ(h.ChromaTransform, -9999);
        EXPECT_EQ(h.TextBOffset, -9999);
    }
}

TEST(TiffReader, EntryCountsAndLinksAreLimited)
{
    struct Case {
        size_t entries;
        uint32_t link;
        bool limit;
        SdkStatus status;
    };
    const Case cases[] = {
        {8, 0, true, sdk_status::kFileCorrupt}, {9, 0, true, sdk_status::kOk},
        {512, 0, true, sdk_status::kOk},        {513, 0, true, sdk_status::kFileCorrupt},
        {9, 1000000, true, sdk_status::kOk},    {9, 1000001, true, sdk_status::kFileCorrupt},
        {9, 1000001, false, sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, link " + std::to_string(c.link));
        TiffBuilder tiff(ByteOrder::MM);
        tiff.AddIfd().PadToEntries(c.entries).LinkValue(c.link);
        const std::vector<uint8_t> file = tiff.Build();
        EXPECT_EQ(Parse(file, 8, nullptr, c.limit).status, c.status);
    }
}

TEST(TiffReader, TextsAreCopiedWithTheirCounts)
{
    TiffBuilder tiff(ByteOrder::II);
    TiffIfd& ifd = tiff.AddIfd();
    ifd.AddBytes(271, rawgen::kAscii, std::vector<uint8_t>(16, 'M'));  // fills Make, unterminated
    ifd.AddAscii(270, std::string(600, 'd'));
    ifd.AddBytes(305, rawgen::kAscii, {});
    ifd.AddBytes(315, rawgen::kAscii, {'x', 'y'});
    ifd.PadToEntries(9);
    const std::vector<uint8_t> file = tiff.Build();
    const Parsed p = Parse(file, 8);
    ASSERT_EQ(p.status, 0u);
    EXPECT_EQ(std::string(p.header.Make, 16), std::string(16, 'M'));
    EXPECT_EQ(p.header.ModelCount, 0u);
    EXPECT_EQ(p.header.ImageDescriptionCount, 512u);
    EXPECT_EQ(std::string(p.header.ImageDescription, 512), std::string(512, 'd'));
    EXPECT_EQ(p.header.ImageDescription[512], 0);
    EXPECT_EQ(p.header.SoftwareCount, 1u);
    EXPECT_EQ(p.header.Software[0], 0);
    EXPECT_EQ(Text(p.header.Artist, 32), "xy");
}

TEST(TiffReader, ZeroDenominatorEndsTheWalkAfterItsEntry)
{
    const std::vector<uint8_t> file = SingleIfd(ByteOrder::MM, [](TiffIfd& ifd) {
        ifd.Add(256, rawgen::kLong, {10});
        ifd.AddRationals(33434, {5, 0});
        ifd.Add(37393, rawgen::kLong, {44});  // after the bad entry: not read
    });
    const Parsed p = Parse(file, 8);
    EXPECT_EQ(p.status, 0x600Eu);
    EXPECT_EQ(p.header.ImageWidth, 10u);
    EXPECT_EQ(p.header.ExposureTimeNum, 0);
    EXPECT_EQ(p.header.ExposureTimeDen, 1);
    EXPECT_EQ(p.header.ImageNumber, 0u);
}

TEST(TiffReader, NineRationalsMustLieInTheValidBytes)
{
    TiffBuilder tiff(ByteOrder::II);
    tiff.AddIfd().AddRationals(2020, rawgen::DiagonalMatrix(3, 4)).PadToEntries(9);
    const std::vector<uint8_t> file = tiff.Build();
    SdkTiffHeader probe{};
    // The block is the last value of the file: it ends on the last byte.
    const Parsed whole = Parse(file, 8);
    ASSERT_EQ(whole.status, 0u);
    EXPECT_EQ(whole.header.Matrix2020[0][0], 3);
    EXPECT_EQ(whole.header.Matrix2020[0][1], 4);
    const Parsed cut = Parse(file, 8, nullptr, true, file.size() - 1);
    EXPECT_EQ(cut.status, 0x6012u);
    (void)probe;
}

// A matrix, a triple and a look transform are read as whole blocks of rationals, only from an
// entry that holds the block: one of fewer values, or of other values, is passed over and leaves
// the block as it was (a matrix absent, its denominators 0; the look its built-in transform),
// never read past its end.
TEST(TiffReader, RationalBlocksAreReadOnlyFromEntriesThatHoldThem)
{
    struct Case {
        const char* name;
        uint16_t tag;
        uint16_t type;
        size_t rationals;
        bool read;
    };
    const Case cases[] = {
        {"matrix of nine rationals", 2020, rawgen::kRational, 9, true},
        {"matrix of nine signed rationals", 2300, rawgen::kSRational, 9, true},
        {"matrix of eight rationals", 2020, rawgen::kRational, 8, false},
        {"matrix of one rational", 2300, rawgen::kRational, 1, false},
        {"matrix of eighteen longs", 2020, rawgen::kLong, 9, false},
        {"triple of three rationals", 2120, rawgen::kRational, 3, true},
        {"triple of two rationals", 2120, rawgen::kRational, 2, false},
        {"look transform of nine rationals", 3670, rawgen::kSRational, 9, true},
        {"look transform of eight rationals", 3670, rawgen::kSRational, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> pairs;
        for (size_t i = 0; i < c.rationals; ++i) pairs.insert(pairs.end(), {static_cast<int32_t>(i + 1), 4});
        TiffBuilder tiff(ByteOrder::MM);
        TiffIfd& ifd = tiff.AddIfd();
        if (c.type == rawgen::kLong)
            ifd.Add(c.tag, rawgen::kLong, std::vector<uint32_t>(pairs.begin(), pairs.end()));
        else
            ifd.AddRationals(c.tag, pairs, c.type);
        ifd.PadToEntries(9);
        SdkLookTable looks;
        const Parsed parsed = Parse(tiff.Build(), 8, &looks);
        ASSERT_EQ(parsed.status, 0u);
        const RationalMatrix* transform = nullptr;
        const int32_t denominator = c.tag == 2020                               ? parsed.header.Matrix2020[0][1]
                                    : c.tag == 2300                             ? parsed.header.Matrix2300[1]
                                    : c.tag == 2120                             ? parsed.header.PresetTriples[0][1]
                                    : looks.GetLookTransform(0, transform) == 0 ? (*transform)[1]
                                                                                : 0;
        EXPECT_EQ(denominator == 4, c.read) << denominator;
    }
}

TEST(TiffReader, FileVersionTextIsComparedWithoutChangingTheBuffer)
{
    struct Case {
        const char* text;
        SdkStatus status;
    };
    const Case cases[] = {
        {"file version 4", sdk_status::kNewerFileVersion},
        {"FILE VERSION 4", sdk_status::kNewerFileVersion},
        {"file version 3", sdk_status::kOk},
        {"other text 99", sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RawFileBuilder builder = RawFileBuilder::RawV21();
        builder.Options().fileVersionText = c.text;
        const std::vector<uint8_t> file = builder.Build();
        const std::vector<uint8_t> before = file;
        SdkTiffHeader header{};
        SdkTiffReader reader;
        uint32_t first = 0;
        ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
        EXPECT_EQ(reader.ParseIfd(file.data(), file.size(), first, header, nullptr, nullptr, true), c.status);
        EXPECT_EQ(file, before);
    }
}

TEST(TiffReader, TagOrderIsReported)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> tags;
        uint8_t unordered;
    };
    const Case cases[] = {
        {"ascending", {256, 257, 258, 259, 262, 270, 277, 278, 284}, 0},
        {"descending", {284, 278, 277, 270, 262, 259, 258, 257, 256}, 1},
        {"repeated", {256, 257, 257, 259, 262, 270, 277, 278, 284}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffBuilder tiff(ByteOrder::MM);
        TiffIfd& ifd = tiff.AddIfd().KeepInsertionOrder();
        for (uint16_t tag : c.tags) ifd.Add(tag, rawgen::kLong, {tag});
        const Parsed p = Parse(tiff.Build(), 8);
        ASSERT_EQ(p.status, 0u);
        EXPECT_EQ(p.header.TagsUnordered, c.unordered);
        EXPECT_EQ(p.header.ImageWidth, 256u);
    }
}

TEST(TiffReader, LookDataFillsTheTableOnlyWhenOneIsGiven)
{
    const std::vector<uint8_t> file = SingleIfd(ByteOrder::II, [](TiffIfd& ifd) {
        ifd.Add(3610, rawgen::kShort, {1, 2, 3});
        ifd.Add(3613, rawgen::kShort, {9});
        ifd.AddRationals(3671, rawgen::DiagonalMatrix(2, 2), rawgen::kSRational);
        const std::string names = std::string("A") + '\0' + '\0' + "C" + '\0';
        ifd.AddBytes(3660, rawgen::kUndefined, std::vector<uint8_t>(names.begin(), names.end()));
    });
    const Parsed without = Parse(file, 8);
    ASSERT_EQ(without.status, 0u);
    EXPECT_EQ(without.header.DefaultToneTableCount, 3u);

    SdkLookTable looks;
    ASSERT_EQ(Parse(file, 8, &looks).status, 0u);
    TableView<uint16_t> curve;
    ASSERT_EQ(looks.GetLookData(0, curve), 0u);
    EXPECT_EQ(curve.size(), 3u);
    EXPECT_EQ(curve[2], 3);
    ASSERT_EQ(looks.GetLookData(3, curve), 0u);
    EXPECT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0], 9);
    const RationalMatrix* transform = nullptr;
    ASSERT_EQ(looks.GetLookTransform(1, transform), 0u);
    EXPECT_EQ((*transform)[0], 2);
    SdkLookName name;
    name.look = 2;
    ASSERT_EQ(looks.GetLookName(name, true, false), 0u);
    EXPECT_STREQ(name.name, "C");
}

TEST(TiffReader, LookNamesHeldInTheEntryKeepTheirFileOrder)
{
    for (ByteOrder order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        const std::vector<uint8_t> file = SingleIfd(order, [](TiffIfd& ifd) {
            ifd.AddBytes(3660, rawgen::kUndefined, {'A', 0, 'B', 0});  // four bytes: in the entry
        });
        SdkLookTable looks;
        ASSERT_EQ(Parse(file, 8, &looks).status, 0u);
        SdkLookName name;
        name.look = 0;
        ASSERT_EQ(looks.GetLookName(name, true, false), 0u);
        EXPECT_STREQ(name.name, "A");
        name.look = 1;
        ASSERT_EQ(looks.GetLookName(name, true, false), 0u);
        EXPECT_STREQ(name.name, "B");
        EXPECT_EQ(name.length, 2u);
    }
}

TEST(TiffReader, FindTagVisitsIfdsInTheirNumberingOnce)
{
    // IFD0 -> maker (33424) and a chained IFD1; the maker holds tag 1002.
    TiffBuilder tiff(ByteOrder::MM);
    TiffIfd& ifd0 = tiff.AddIfd();
    TiffIfd& maker = tiff.AddIfd();
    TiffIfd& ifd1 = tiff.AddIfd();
    ifd0.AddRefs(33424, {{TiffRef::Kind::Ifd, 1}}).PadToEntries(9).LinkTo(2);
    maker.Add(1002, rawgen::kLong, {5}).PadToEntries(9);
    ifd1.Add(513, rawgen::kLong, {99}).PadToEntries(9).LinkTo(0);  // a cycle back to IFD0
    const std::vector<uint8_t> file = tiff.Build();

    struct Case {
        uint16_t tag;
        int32_t firstNumber;
        int32_t lastNumber;
        SdkStatus status;
        uint32_t value;
    };
    const Case cases[] = {
        {1002, 0, 0, sdk_status::kTagNotFound, 0}, {1002, 0, 1, sdk_status::kOk, 5},
        {1002, 2, 5, sdk_status::kTagNotFound, 0}, {513, 0, 1, sdk_status::kTagNotFound, 0},
        {513, 2, 2, sdk_status::kOk, 99},          {4321, 0, 100, sdk_status::kTagNotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag " + std::to_string(c.tag) + " in IFDs " + std::to_string(c.firstNumber) + ".." +
                     std::to_string(c.lastNumber));
        SdkTiffReader reader;
        uint32_t first = 0;
        ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
        SdkTiffEntry entry;
        uint32_t position = 0;
        EXPECT_EQ(reader.FindTag(file.data(), file.size(), first, c.tag, c.firstNumber, c.lastNumber, entry, position),
                  c.status);
        if (c.status == 0) {
            EXPECT_EQ(entry.value, c.value);
            EXPECT_EQ(position % 2, 0u);
            EXPECT_GT(position, tiff.IfdOffset(0));
        }
    }
    SdkTiffReader reader;
    SdkTiffEntry entry;
    uint32_t position = 0;
    EXPECT_EQ(reader.FindTag(file.data(), file.size(), static_cast<uint32_t>(file.size()), 513, 0, 3, entry, position),
              0x6004u);
}

TEST(TiffReader, FindTagNumbersTheMakerThenTheSubIfdsThenTheChain)
{
    // IFD0 names two sub-IFDs, a maker IFD and a chained IFD; each holds a tag of its own.
    for (ByteOrder order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        TiffBuilder tiff(order);
        TiffIfd& ifd0 = tiff.AddIfd();
        TiffIfd& subA = tiff.AddIfd();
        TiffIfd& subB = tiff.AddIfd();
        TiffIfd& maker = tiff.AddIfd();
        TiffIfd& chained = tiff.AddIfd();
        ifd0.AddRefs(330, {{TiffRef::Kind::Ifd, 1}, {TiffRef::Kind::Ifd, 2}})
            .AddRefs(33424, {{TiffRef::Kind::Ifd, 3}})
            .PadToEntries(9)
            .LinkTo(4);
        subA.Add(600, rawgen::kLong, {2}).PadToEntries(9);
        subB.Add(601, rawgen::kLong, {3}).PadToEntries(9);
        maker.Add(1002, rawgen::kLong, {1}).PadToEntries(9);
        chained.Add(602, rawgen::kLong, {4}).PadToEntries(9);
        const std::vector<uint8_t> file = tiff.Build();

        const std::pair<uint16_t, int32_t> numbered[] = {{1002, 1}, {600, 2}, {601, 3}, {602, 4}};
        for (const auto& [tag, number] : numbered) {
            SCOPED_TRACE(tag);
            SdkTiffReader reader;
            uint32_t first = 0;
            ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
            SdkTiffEntry entry;
            uint32_t position = 0;
            ASSERT_EQ(reader.FindTag(file.data(), file.size(), first, tag, number, number, entry, position), 0u);
            EXPECT_EQ(entry.value, static_cast<uint32_t>(number));
            EXPECT_EQ(reader.FindTag(file.data(), file.size(), first, tag, 0, number - 1, entry, position), 0x600Bu);
            EXPECT_EQ(reader.FindTag(file.data(), file.size(), first, tag, number + 1, 16, entry, position), 0x600Bu);
        }
    }
}

TEST(TiffReader, SortingRepeatedTagsKeepsTheIfdConsistent)
{
    TiffBuilder tiff(ByteOrder::II);
    TiffIfd& ifd = tiff.AddIfd().KeepInsertionOrder();
    const std::vector<std::pair<uint16_t, uint32_t>> entries = {{256, 16}, {258, 8}, {270, 1}, {257, 1},
                                                                {257, 8},  {259, 1}, {262, 1}, {33723, 5},
                                                                {278, 8},  {284, 1}, {277, 1}};
    for (const auto& [tag, value] : entries) ifd.Add(tag, rawgen::kLong, {value});
    tiff.AddIfd().PadToEntries(9);
    ifd.LinkTo(1);
    std::vector<uint8_t> file = tiff.Build();
    const uint32_t at = tiff.IfdOffset(0);
    const auto n = static_cast<uint16_t>(entries.size());

    SdkTiffReader reader;
    uint32_t first = 0;
    ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
    bool changed = false;
    uint16_t count = n;
    uint32_t position = 0;
    ASSERT_EQ(reader.SortIfdEntries(file.data() + at, 2 + 12 * n + 4, changed, count, 33723, position), 0u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(count, n - 1);
    EXPECT_EQ(position, 2u + 12u * (n - 2));  // 33723 is the last of the kept entries

    const Parsed p = Parse(file, at);
    ASSERT_EQ(p.status, 0u);
    EXPECT_EQ(p.header.EntryCount, n - 1);
    EXPECT_EQ(p.header.TagsUnordered, 0);
    EXPECT_EQ(p.header.NextIfdOffset, tiff.IfdOffset(1));
    EXPECT_EQ(p.header.ImageLength, 8u);  // the later of the repeated entries wins
    EXPECT_EQ(p.header.IptcEntryPos, at + position);

    // An outside reader agrees: the directory and the link to the next one are intact.
    if (std::system("command -v tiffdump >/dev/null 2>&1") == 0) {
        const std::string path = "/tmp/tethrix-sorted-" + std::to_string(getpid()) + ".tif";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const std::string listing = path + ".txt";
        ASSERT_EQ(std::system(("tiffdump " + path + " > " + listing + " 2>&1").c_str()), 0);
        std::ifstream in(listing);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("Directory 0: offset " + std::to_string(at) + " (0x"), std::string::npos) << text;
        EXPECT_NE(text.find("next " + std::to_string(tiff.IfdOffset(1))), std::string::npos) << text;
        EXPECT_NE(text.find("Directory 1:"), std::string::npos) << text;
        std::remove(path.c_str());
        std::remove(listing.c_str());
    }

    // Sorting again changes nothing.
    const std::vector<uint8_t> sorted = file;
    ASSERT_EQ(reader.SortIfdEntries(file.data() + at, 2 + 12 * count + 4, changed, count, 0, position), 0u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(file, sorted);
    uint16_t none = 1;
    EXPECT_EQ(reader.SortIfdEntries(nullptr, 0, changed, none, 0, position), 0x410Du);
}

TEST(TiffReader, DescriptionIsReplacedFromTheFieldsStart)
{
    struct Case {
        const char* name;
        std::string oldText;
        std::string newText;
        size_t cut;  // bytes cut off the end of the buffer
        SdkStatus status;
    };
    const Case cases[] = {
        {"out of line", "A0000012", "A77", 0, sdk_status::kOk},  // -> "A77" and zeros
        {"held in the entry", "A12", "B9", 0, sdk_status::kOk},  // -> "B9" and zeros
        {"longer than the old text", "A12", "A1234", 0, sdk_status::kNoDescription},
        {"old text beyond the buffer", "Description text", "X", 4, sdk_status::kNoDescription},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffBuilder tiff(ByteOrder::MM);
        tiff.AddIfd().AddAscii(270, c.oldText).PadToEntries(9);
        std::vector<uint8_t> file = tiff.Build();
        // Keep the text last in the buffer, so that the cut reaches it.
        SdkTiffReader reader;
        uint32_t first = 0;
        ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
        uint32_t offset = first;
        auto length = static_cast<uint32_t>(c.newText.size() + 1);  // with its terminating zero
        EXPECT_EQ(reader.ReplaceDescription(file.data(), file.size() - c.cut, offset, length, c.newText.c_str()),
                  c.status);
        if (c.status != 0) continue;
        const size_t count = c.oldText.size() + 1;
        EXPECT_EQ(length, count);
        // Nothing of the old text is left behind the new one.
        const auto field = file.begin() + offset;
        EXPECT_TRUE(std::equal(c.newText.begin(), c.newText.end(), field));
        EXPECT_TRUE(std::all_of(field + static_cast<ptrdiff_t>(c.newText.size()), field + static_cast<ptrdiff_t>(count),
                                [](uint8_t b) { return b == 0; }));
        const Parsed p = Parse(file, first);
        EXPECT_EQ(Text(p.header.ImageDescription, 512), c.newText);
        EXPECT_EQ(p.header.ImageDescriptionCount, count);
    }
    TiffBuilder tiff(ByteOrder::II);
    tiff.AddIfd().PadToEntries(9);
    std::vector<uint8_t> file = tiff.Build();
    SdkTiffReader reader;
    uint32_t first = 0;
    ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
    uint32_t length = 1;
    EXPECT_EQ(reader.ReplaceDescription(file.data(), file.size(), first, length, "x"), 0x6008u);
}

TEST(TiffReader, BrokenFilesGiveTheirStatusWithoutReadingPastTheBuffer)
{
    struct Case {
        const char* name;
        void (*mutate)(TiffBuilder&);
        size_t cut;
        SdkStatus status;
    };
    const Case cases[] = {
        {"IFD beyond the data", [](TiffBuilder& t) { t.FirstIfdOffsetValue(100000); }, 0, sdk_status::kBeyondHeader},
        {"entries beyond the data", [](TiffBuilder& t) { t.Ifd(0).WriteEntryCount(400); }, 0,
         sdk_status::kBeyondHeader},
        {"strip offsets beyond the data",
         [](TiffBuilder& t) {
             t.Ifd(0).Add(273, rawgen::kLong, {1, 2}).PointValueAt(273, 0xFFFFFFF0u);
         },
         0, sdk_status::kBeyondHeader},
        {"huge strip count",
         [](TiffBuilder& t) {
             t.Ifd(0).Add(273, rawgen::kLong, {1, 2}).WriteCount(273, 0xFFFFFFFFu);
         },
         0, sdk_status::kBeyondHeader},
        {"description beyond the data",
         [](TiffBuilder& t) { t.Ifd(0).AddAscii(270, "some text").PointValueAt(270, 0xFFFFFFFFu); }, 0,
         sdk_status::kBeyondHeader},
        {"rational beyond the data",
         [](TiffBuilder& t) {
             t.Ifd(0).AddRationals(33437, {1, 2}).PointValueAt(33437, 0xFFFFFFFCu);
         },
         0, sdk_status::kBeyondHeader},
        {"matrix offset wraps",
         [](TiffBuilder& t) {
             t.Ifd(0).AddRationals(2021, rawgen::DiagonalMatrix(1, 1)).PointValueAt(2021, 0xFFFFFFE0u);
         },
         0, sdk_status::kBeyondHeader},
        {"look curve of a huge count",
         [](TiffBuilder& t) {
             t.Ifd(0).Add(3612, rawgen::kShort, {1, 2}).WriteCount(3612, 0x40000000u);
         },
         0, sdk_status::kBeyondHeader},
        {"IPTC length of a huge count",
         [](TiffBuilder& t) {
             t.Ifd(0).Add(33723, rawgen::kLong, {1, 2}).WriteCount(33723, 0x80000000u);
         },
         0, sdk_status::kOk},
        {"look block beyond the data",
         [](TiffBuilder& t) {
             t.Ifd(0).AddBytes(3660, rawgen::kUndefined, std::vector<uint8_t>(40, 'n')).PointValueAt(3660, 0xFFFFFFF0u);
         },
         0, sdk_status::kBeyondHeader},
        {"cut inside the link", [](TiffBuilder&) {}, 0, sdk_status::kBeyondHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffBuilder tiff(ByteOrder::MM);
        tiff.AddIfd().Add(256, rawgen::kLong, {4}).PadToEntries(9);
        c.mutate(tiff);
        std::vector<uint8_t> file = tiff.Build();
        size_t length = file.size() - c.cut;
        if (std::string(c.name) == "cut inside the link")
            length = tiff.IfdOffset(0) + 2 + 12 * tiff.Ifd(0).EntryCount() + 2;
        // An exact-size heap copy, so that ASan reports any read past the valid bytes.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[length]);
        std::memcpy(exact.get(), file.data(), length);
        SdkTiffReader reader;
        uint32_t first = 0;
        const SdkStatus header = reader.CheckHeader(exact.get(), length, first);
        ASSERT_EQ(header, sdk_status::kOk);
        SdkTiffHeader parsed{};
        SdkLookTable looks;
        EXPECT_EQ(reader.ParseIfd(exact.get(), length, first, parsed, nullptr, &looks, true), c.status);
    }
}

TEST(TiffReader, HeaderChecks)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SdkStatus status;
    };
    const Case cases[] = {
        {"Intel order", {'I', 'I', 42, 0, 8, 0, 0, 0}, sdk_status::kOk},
        {"Motorola order", {'M', 'M', 0, 42, 0, 0, 0, 8}, sdk_status::kOk},
        {"wrong magic", {'I', 'I', 43, 0, 8, 0, 0, 0}, sdk_status::kNotTiff},
        {"mixed order", {'I', 'M', 42, 0, 8, 0, 0, 0}, sdk_status::kNotTiff},
        {"first IFD at 0", {'M', 'M', 0, 42, 0, 0, 0, 0}, sdk_status::kNotTiff},
        {"too short", {'M', 'M', 0, 42, 0}, sdk_status::kBeyondHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
        std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        SdkTiffReader reader;
        uint32_t first = 0;
        EXPECT_EQ(reader.CheckHeader(exact.get(), c.bytes.size(), first), c.status);
        if (c.status == 0) {
            EXPECT_EQ(first, 8u);
        }
    }
}
