// The Exif reader over generated TIFF and JPEG sources: headers, the order in which IFDs are
// read and the first entry winning, remapped tags, APEX values, the adders, and broken
// sources, which must give their statuses and stay inside the buffered bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/OrxErrp.h"
#include "sim/simraw/SimRawWriter.h"
#include "tests/imaging/metadata/exif/ExifTestSupport.h"
#include "tools/exif-source-gen/ExifSourceCatalog.h"

using namespace PictavelCore;
using exifgen::ByteOrder;
using exifgen::ExifSourceCatalog;
using exifgen::ExifTiffWriter;
using exifgen::JpegLayout;
using exifgen::TiffSourceOptions;
using exiftest::Numbers;
using exiftest::RationalOf;

namespace {

class ExifReaderTest : public ::testing::Test {
protected:
    int32_t OpenBytes(const std::vector<uint8_t>& bytes, const std::string& name = "source.tif") {
        return exif_.Open(FilePathSpec(exiftest::Write(folder_, name, bytes)));
    }
    ExifEntry Entry(uint16_t tag) {
        ExifEntry e;
        EXPECT_EQ(exif_.GetEntry(tag, &e), 0) << "tag " << tag;
        return e;
    }
    std::string Text(uint16_t tag) {
        std::string text;
        EXPECT_EQ(exif_.GetASCII(tag, &text), 0) << "tag " << tag;
        return text;
    }
    std::vector<uint16_t> Tags(int32_t group) {
        std::vector<ExifEntry> list;
        EXPECT_EQ(exif_.GetGroup(group, list), 0);
        std::vector<uint16_t> tags;
        for (const auto& e : list) tags.push_back(e.tag);
        return tags;
    }

    ScratchFolder folder_;
    Exif exif_;
};

TiffSourceOptions BigEndianFull() {
    TiffSourceOptions o;
    o.order = ByteOrder::kBig;
    o.subIfds = 3;
    o.interop = true;
    return o;
}

TEST_F(ExifReaderTest, BothByteOrdersGiveTheSameMachineValues) {
    for (const auto& options : {TiffSourceOptions{}, BigEndianFull()}) {
        Exif exif;
        const auto path = exiftest::Write(folder_, "s.tif", ExifSourceCatalog::TiffSource(options));
        ASSERT_EQ(exif.Open(FilePathSpec(path)), 0);
        EXPECT_TRUE(exif.IsTiffSource());
        EXPECT_EQ(exif.IsBigEndianData(), options.order == ByteOrder::kBig);
        ASSERT_EQ(exif.ReadGroups(Exif::kAllButGPS), 0);

        std::string text;
        ASSERT_EQ(exif.GetASCII(271, &text), 0);
        EXPECT_EQ(text, "Talvo");
        ASSERT_EQ(exif.GetASCII(33432, &text), 0);
        EXPECT_EQ(text, exifgen::known::kCopyright);
        ExifEntry e;
        ASSERT_EQ(exif.GetEntry(40962, &e), 0);
        EXPECT_EQ(e.type, kTiffLong);
        EXPECT_EQ(e.value, 64u);
        ASSERT_EQ(exif.GetEntry(37380, &e), 0);  // SRATIONAL -1/3
        EXPECT_EQ(RationalOf(e), (std::pair<int64_t, int64_t>{-1, 3}));
        ASSERT_EQ(exif.GetEntry(319, &e), 0);
        EXPECT_EQ(Numbers(e), (std::vector<double>{0.64, 0.33, 0.3, 0.6, 0.15, 0.06}));
        ASSERT_EQ(exif.GetEntry(41989, &e), 0);  // SHORT inline
        EXPECT_EQ(e.value, 80u);
        ASSERT_EQ(exif.GetEntry(36864, &e), 0);  // UNDEFINED inline, bytes as they are
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&e.value), 4), "0221");
        // GPS stays out of a read without its flag.
        EXPECT_FALSE(exif.HasTag(2));
    }
}

TEST_F(ExifReaderTest, PrivateIfdIsReadFirstAndItsEntriesWin) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource({})), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    // 37397 of the private IFD becomes 41493 and wins over the Exif IFD's own 41493.
    EXPECT_EQ(RationalOf(Entry(41493)), (std::pair<int64_t, int64_t>{100, 1}));
    EXPECT_EQ(RationalOf(Entry(33434)), (std::pair<int64_t, int64_t>{1, 125}));
    EXPECT_FALSE(exif_.HasTag(37397));
    EXPECT_EQ(std::count_if(exif_.GetEntries().begin(), exif_.GetEntries().end(),
                            [](const ExifEntry& e) { return e.tag == 33434; }),
              1);
}

TEST_F(ExifReaderTest, ExposureIndexOfIfd0InBigEndianBecomes41493InTheExifGroup) {
    TiffSourceOptions o = BigEndianFull();
    o.exposureIndexInIfd0 = true;
    o.privateIfd = false;
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource(o)), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    std::vector<ExifEntry> group;
    exif_.GetGroup(Exif::kExifGroup, group);
    const auto it = std::find_if(group.begin(), group.end(), [](const ExifEntry& e) { return e.tag == 41493; });
    ASSERT_NE(it, group.end());
    EXPECT_EQ(RationalOf(*it), (std::pair<int64_t, int64_t>{100, 1}));
}

TEST_F(ExifReaderTest, SubIfdsAreReadSecondBeforeFirstAndTheThirdNever) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource(BigEndianFull())), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    EXPECT_TRUE(exif_.HasTag(41730));   // 33422 of the first SubIFD
    EXPECT_TRUE(exif_.HasTag(41488));   // 37392 of the second
    EXPECT_FALSE(exif_.HasTag(41486));  // 37390 of the third
    EXPECT_TRUE(exif_.HasTag(40965));
}

TEST_F(ExifReaderTest, GroupsAreSortedAndHoldOnlyTheirTables) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource({})), 0);
    const auto exifTags = Tags(Exif::kExifGroup);  // reads the private IFD alone
    EXPECT_TRUE(std::is_sorted(exifTags.begin(), exifTags.end()));
    EXPECT_EQ(exifTags, (std::vector<uint16_t>{33434, 33437, 36867, 37377, 37378, 37379, 41493}));

    exif_.ClearEntries();
    ASSERT_EQ(exif_.ReadGroups(Exif::kReadGPS), 0);
    // GPS tags 0 to 26 only: 29 (date stamp) is not in the table.
    EXPECT_EQ(Tags(Exif::kGPSGroup), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 18}));
    EXPECT_TRUE(Tags(Exif::kIFD0Group).empty());
}

TEST_F(ExifReaderTest, ApexValuesOfOneHundredTwentyFifthAtF8AndIndex100) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource({})), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    const auto av = Entry(37378);
    const auto tv = Entry(37377);
    const auto bv = Entry(37379);
    EXPECT_EQ(av.type, kTiffRational);
    EXPECT_EQ(tv.type, kTiffSRational);
    EXPECT_EQ(bv.type, kTiffSRational);
    EXPECT_EQ(RationalOf(av), (std::pair<int64_t, int64_t>{6144, 1024}));
    EXPECT_EQ(RationalOf(tv), (std::pair<int64_t, int64_t>{7132, 1024}));
    EXPECT_EQ(RationalOf(bv), (std::pair<int64_t, int64_t>{8156, 1024}));
}

TEST_F(ExifReaderTest, ApexNeedsThreePositiveValues) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"zero numerators", ExifSourceCatalog::ZeroRationals(true)},
        {"zero denominators", ExifSourceCatalog::ZeroRationals(false)},
        {"no private IFD", ExifSourceCatalog::Ifd0At(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exif exif;
        ASSERT_EQ(exif.Open(FilePathSpec(exiftest::Write(folder_, "apex.tif", c.bytes))), 0);
        exif.ReadGroups(Exif::kAllButGPS);
        EXPECT_EQ(exif.ComputeAPEXValues(), Exif::kNoAPEXData);
        EXPECT_FALSE(exif.HasTag(37377));
        EXPECT_FALSE(exif.HasTag(37378));
        EXPECT_FALSE(exif.HasTag(37379));
    }
}

TEST_F(ExifReaderTest, ZeroDenominatorsSkipTheirEntries) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::ZeroRationals(false)), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    EXPECT_FALSE(exif_.HasTag(33434));
    EXPECT_FALSE(exif_.HasTag(41493));
    EXPECT_TRUE(exif_.HasTag(271));
}

TEST_F(ExifReaderTest, JpegSourcesFindTheirExifSegment) {
    struct Case {
        const char* name;
        JpegLayout layout;
        ByteOrder order;
        int32_t status;
    };
    const Case cases[] = {
        {"APP1 first", JpegLayout::kApp1First, ByteOrder::kLittle, 0},
        {"APP0 before APP1", JpegLayout::kApp0ThenApp1, ByteOrder::kBig, 0},
        {"DQT before APP1", JpegLayout::kDqtThenApp1, ByteOrder::kLittle, Exif::kNoExifBeforeImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffSourceOptions o;
        o.order = c.order;
        Exif exif;
        const auto bytes = ExifSourceCatalog::JpegSource(ExifSourceCatalog::TiffSource(o), c.layout);
        ASSERT_EQ(exif.Open(FilePathSpec(exiftest::Write(folder_, "s.jpg", bytes))), c.status);
        EXPECT_FALSE(exif.IsTiffSource());
        if (c.status != 0) continue;
        EXPECT_EQ(exif.IsBigEndianData(), c.order == ByteOrder::kBig);
        ASSERT_EQ(exif.ReadGroups(Exif::kAllButGPS), 0);
        std::string model;
        ASSERT_EQ(exif.GetASCII(272, &model), 0);
        EXPECT_EQ(model, "TLX Pro Zeta");
        ExifEntry e;
        // In a JPEG the Exif IFD is the group-4 IFD; no APEX values are made for it.
        ASSERT_EQ(exif.GetEntry(33434, &e), 0);
        EXPECT_EQ(RationalOf(e), (std::pair<int64_t, int64_t>{1, 60}));
        EXPECT_FALSE(exif.HasTag(37377));
        EXPECT_TRUE(exif.IsGPSUsable());
    }
}

TEST_F(ExifReaderTest, EntryLimitOfAnIfd) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::ManyEntries(1000, ByteOrder::kLittle)), 0);
    EXPECT_EQ(exif_.ReadGroups(Exif::kReadExif | Exif::kReadTiffExif), 0);
    exif_.Close();
    exif_.ClearEntries();
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::ManyEntries(1001, ByteOrder::kBig)), 0);
    EXPECT_EQ(exif_.ReadGroups(Exif::kReadExif | Exif::kReadTiffExif), Exif::kBadIFD);
    // IFD0, read after the refused Exif IFD, succeeds, and its status is the one that counts.
    EXPECT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    EXPECT_TRUE(exif_.HasTag(271));
}

TEST_F(ExifReaderTest, AnIfdOfNoEntriesIsRefused) {
    ExifTiffWriter w(ByteOrder::kLittle);
    const int ifd0 = w.AddIfd();
    const int priv = w.AddIfd();
    w.Ascii(ifd0, 271, "Talvo");
    w.Pointer(ifd0, 33424, {priv});
    ASSERT_EQ(OpenBytes(w.Build()), 0);
    EXPECT_EQ(exif_.ReadGroups(Exif::kReadExif | Exif::kExifGroup), Exif::kBadIFD);
}

TEST_F(ExifReaderTest, BrokenSourcesGiveTheirStatusAndStayInsideTheBuffer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t openStatus;
        int32_t readFlags;
        int32_t readStatus;
        std::vector<uint16_t> present;
        std::vector<uint16_t> absent;
    };
    const int32_t exifOnly = Exif::kReadExif | Exif::kReadTiffExif;
    std::vector<Case> cases = {
        {"IFD0 at 0", ExifSourceCatalog::Ifd0At(0), Exif::kBadSource, 0, 0, {}, {}},
        {"IFD0 past the end", ExifSourceCatalog::Ifd0At(0x10000), Exif::kBadSource, 0, 0, {}, {}},
        {"short APP1", ExifSourceCatalog::ShortApp1(), Exif::kBadSource, 0, 0, {}, {}},
        {"Exif IFD beyond the buffered megabyte",
         ExifSourceCatalog::ExifIfdBeyondBuffer(),
         0,
         exifOnly,
         Exif::kBadIFD,
         {},
         {40961}},
        {"values past the buffer",
         ExifSourceCatalog::ValuesPastBuffer(),
         0,
         exifOnly,
         0,
         {40961},
         {33434, 36867, 37510}},
        {"sizes that pass 32 bits",
         ExifSourceCatalog::OverflowingCounts(),
         0,
         exifOnly,
         0,
         {40961},
         {33434, 37510, 37386}},
    };
    for (size_t size = 0; size < 8; ++size)
        cases.push_back({"a few bytes", ExifSourceCatalog::FirstBytes(size), Exif::kBadSource, 0, 0, {}, {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
        Exif exif;
        ASSERT_EQ(exif.Open(FilePathSpec(exiftest::Write(folder_, "broken.tif", c.bytes))), c.openStatus);
        if (c.openStatus != 0) continue;
        EXPECT_EQ(exif.ReadGroups(c.readFlags), c.readStatus);
        for (uint16_t tag : c.present) EXPECT_TRUE(exif.HasTag(tag)) << tag;
        for (uint16_t tag : c.absent) EXPECT_FALSE(exif.HasTag(tag)) << tag;
    }
}

TEST_F(ExifReaderTest, GpsIsUsableOnlyWithReadableRationals) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource({})), 0);
    EXPECT_TRUE(exif_.IsGPSUsable());
    for (uint32_t count : {4u, 5u}) {
        Exif exif;
        ASSERT_EQ(
            exif.Open(FilePathSpec(exiftest::Write(folder_, "g.tif", ExifSourceCatalog::GpsRationalCount(count)))), 0);
        EXPECT_EQ(exif.IsGPSUsable(), count == 4) << count;
    }
    TiffSourceOptions noGps;
    noGps.gps = false;
    Exif exif;
    ASSERT_EQ(exif.Open(FilePathSpec(exiftest::Write(folder_, "n.tif", ExifSourceCatalog::TiffSource(noGps)))), 0);
    EXPECT_FALSE(exif.IsGPSUsable());
}

TEST_F(ExifReaderTest, ReadingAgainAfterClearingGivesTheSameValues) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource(BigEndianFull())), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS | Exif::kReadGPS), 0);
    const auto first = Numbers(Entry(2));
    const auto firstTime = RationalOf(Entry(33434));
    exif_.ClearEntries();
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS | Exif::kReadGPS), 0);
    EXPECT_EQ(Numbers(Entry(2)), first);
    EXPECT_EQ(RationalOf(Entry(33434)), firstTime);
    EXPECT_EQ(first, (std::vector<double>{48, 8, 30}));
}

TEST_F(ExifReaderTest, EntriesOutliveTheClosedSource) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource({})), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    EXPECT_TRUE(exif_.IsOpen());
    exif_.Close();
    EXPECT_FALSE(exif_.IsOpen());
    EXPECT_EQ(Text(33432), exifgen::known::kCopyright);
    EXPECT_EQ(RationalOf(Entry(41493)), (std::pair<int64_t, int64_t>{100, 1}));
}

TEST_F(ExifReaderTest, AddersNeverReplaceAndAppendAtTheEnd) {
    ASSERT_EQ(OpenBytes(ExifSourceCatalog::TiffSource({})), 0);
    ASSERT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);
    const size_t before = exif_.GetEntries().size();

    exif_.SetASCII("Other", 271);                  // present
    exif_.SetASCII("2000:01:01 00:00:00", 37397);  // its Exif number 41493 is present
    exif_.SetPixelDimensions(1, 1);                // both present
    ExifEntry e{36864, kTiffUndefined, 4, 0, nullptr};
    std::memcpy(&e.value, "0230", 4);
    exif_.SetEntry(e);
    exif_.SetResolution(72.0f, 72.0f, 3);  // 282 and 283 present, 296 too
    EXPECT_EQ(exif_.GetEntries().size(), before);
    EXPECT_EQ(Text(271), "Talvo");
    EXPECT_EQ(Entry(40962).value, 64u);

    exif_.SetASCII("Studio", 40964);
    exif_.SetASCII("ab", 1);
    EXPECT_EQ(exif_.CopyEntry(34855, 41489), Exif::kNoEntry);
    EXPECT_EQ(exif_.CopyEntry(40963, 40962), 0);  // present: nothing
    EXPECT_EQ(exif_.CopyEntry(41494, 41493), 0);
    ASSERT_EQ(exif_.GetEntries().size(), before + 3);
    EXPECT_EQ(exif_.GetEntries()[before].tag, 40964);
    EXPECT_EQ(Text(40964), "Studio");
    EXPECT_EQ(Text(1), "ab");
    EXPECT_EQ(RationalOf(Entry(41494)), (std::pair<int64_t, int64_t>{100, 1}));
    EXPECT_EQ(Entry(40963).value, 48u);
}

TEST_F(ExifReaderTest, AddedValuesOfAnEmptyBlock) {
    exif_.SetResolution(300.0f, 299.9996f, 2);
    exif_.SetPixelDimensions(6000, 4000);
    const std::string longText(300, 'x');
    exif_.SetASCII(longText, 33432);
    EXPECT_EQ(RationalOf(Entry(282)), (std::pair<int64_t, int64_t>{300000, 1000}));
    EXPECT_EQ(RationalOf(Entry(283)), (std::pair<int64_t, int64_t>{299999, 1000}));
    EXPECT_EQ(Entry(296).type, kTiffLong);
    EXPECT_EQ(Entry(296).value, 2u);
    EXPECT_EQ(Entry(40962).value, 6000u);
    EXPECT_EQ(Entry(33432).count, 301u);
    EXPECT_EQ(Text(33432), longText);
    EXPECT_FALSE(exif_.IsOpen());
    EXPECT_EQ(exif_.ReadGroups(Exif::kAllButGPS), 0);  // nothing to read
}

TEST_F(ExifReaderTest, LookupsThatFail) {
    ExifEntry e;
    std::string text;
    EXPECT_EQ(exif_.GetEntry(271, &e), Exif::kNoEntry);
    exif_.SetASCII("x", 271);  // count 2: readable
    EXPECT_EQ(exif_.GetEntry(271, nullptr), Exif::kNoEntry);
    EXPECT_EQ(exif_.GetASCII(271, nullptr), Exif::kNoEntry);
    EXPECT_EQ(exif_.GetASCII(271, &text), 0);
    EXPECT_EQ(text, "x");
    exif_.SetEntry({305, kTiffAscii, 1, 0, nullptr});  // a text of no characters
    EXPECT_EQ(exif_.GetASCII(305, &text), Exif::kNoEntry);
}

TEST_F(ExifReaderTest, RemoveTagTakesTheFirstAndKeepsTheOrder) {
    exif_.SetASCII("a", 10);
    exif_.SetASCII("b", 20);
    exif_.CopyEntry(30, 10);
    EXPECT_TRUE(exif_.RemoveTag(20));
    EXPECT_FALSE(exif_.RemoveTag(20));
    ASSERT_EQ(exif_.GetEntries().size(), 2u);
    EXPECT_EQ(exif_.GetEntries()[0].tag, 10);
    EXPECT_EQ(exif_.GetEntries()[1].tag, 30);
}

// The raw file of a simulated capture is a source like a camera's: its private IFD carries
// the exposure, the Exif IFD follows 34665, and GPS and interoperability IFDs come on request.
TEST_F(ExifReaderTest, ASimulatedCapturesRawFileIsASource) {
    for (bool extras : {false, true}) {
        SCOPED_TRACE(extras);
        simraw::SimRawPicture p;
        p.width = 48;
        p.height = 32;
        p.gps = extras;
        p.interoperability = extras;
        Exif exif;
        ASSERT_EQ(exif.Open(FilePathSpec(exiftest::Write(folder_, "SIM00001.DCR", simraw::SimRawWriter::Write(p)))), 0);
        EXPECT_EQ(exif.IsGPSUsable(), extras);
        ASSERT_EQ(exif.ReadGroups(Exif::kAllButGPS), 0);
        ExifEntry e;
        ASSERT_EQ(exif.GetEntry(41493, &e), 0);
        EXPECT_EQ(RationalOf(e), (std::pair<int64_t, int64_t>{100, 1}));
        ASSERT_EQ(exif.GetEntry(33434, &e), 0);
        EXPECT_EQ(RationalOf(e), (std::pair<int64_t, int64_t>{1, 125}));
        ASSERT_EQ(exif.GetEntry(37386, &e), 0);  // the focal length, only in the Exif IFD
        EXPECT_EQ(RationalOf(e), (std::pair<int64_t, int64_t>{80, 1}));
        EXPECT_TRUE(exif.HasTag(37377));  // APEX values from the private IFD's exposure
        EXPECT_EQ(exif.HasTag(40965), extras);
        std::string date;
        ASSERT_EQ(exif.GetASCII(36867, &date), 0);
        EXPECT_EQ(date, p.date);
    }
}

TEST_F(ExifReaderTest, AMissingSourceIsAFileError) {
    int32_t code = 0;
    try {
        exif_.Open(FilePathSpec(folder_ / "missing.tif"));
    } catch (const OrxErrp& e) {
        code = e->GetCode();
    }
    EXPECT_EQ(code, 1802);
    EXPECT_FALSE(exif_.IsOpen());
}

}  // namespace
