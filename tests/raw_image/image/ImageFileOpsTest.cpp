// Rewrites of a family-0 file: the IPTC block and its directory entry, the resolution entries,
// and what a busy or failing source does to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileBuilder;
using rawgen::TiffBuilder;
using rawiotest::ImageTest;
using rawiotest::Opened;

std::vector<uint8_t> Iptc(const std::string& caption)
{
    std::vector<uint8_t> records = rawgen::IptcRecords({{120, caption}});
    records.resize((records.size() + 3) / 4 * 4, 0);
    return records;
}

struct Ifd {
    uint32_t offset = 0;
    SdkTiffHeader header{};
    std::vector<uint16_t> tags;
    uint32_t link = 0;
};

// IFD0 of a little-endian file as our reader and a plain walk see it.
Ifd ReadIfd0(const std::vector<uint8_t>& file)
{
    Ifd ifd;
    SdkTiffReader reader;
    EXPECT_EQ(reader.CheckHeader(file.data(), file.size(), ifd.offset), 0u);
    EXPECT_EQ(reader.ParseIfd(file.data(), file.size(), ifd.offset, ifd.header, nullptr, nullptr, false), 0u);
    const uint16_t count = static_cast<uint16_t>(file[ifd.offset] | file[ifd.offset + 1] << 8);
    for (uint16_t k = 0; k < count; ++k) {
        const size_t at = ifd.offset + 2 + 12u * k;
        ifd.tags.push_back(static_cast<uint16_t>(file[at] | file[at + 1] << 8));
    }
    std::memcpy(&ifd.link, &file[ifd.offset + 2 + 12u * count], 4);
    return ifd;
}

class ImageFileOps : public ImageTest {
protected:
    Opened WithIptc(std::vector<uint8_t> iptc, FakeSdkSource::Role role = FakeSdkSource::Role::Folder)
    {
        RawFileBuilder builder = Family0();
        builder.Options().iptc = std::move(iptc);
        FakeSdkSource& source = Source(role);
        Opened opened = Open(source, source.AddEntry("A.TIF", builder.Build()));
        EXPECT_EQ(opened.status, 0u);
        return opened;
    }

    FakeSdkSource& LastSource() { return *sources_.back(); }

    static SdkStatus SetIptc(SdkImageBase& image, const std::vector<uint8_t>& data, uint32_t flags = 0)
    {
        return image.SetExtension(26, data.size(), reinterpret_cast<uintptr_t>(data.data()), flags, 0, 0);
    }
};

TEST_F(ImageFileOps, IptcBlockOfTheFileIsLoadedAndGivenToTheCaller)
{
    const std::vector<uint8_t> iptc = Iptc("studio");
    Opened o = WithIptc(iptc);
    SdkIptcExtension record{};
    ASSERT_EQ(o.image->GetExtension(26, &record), 0);
    ASSERT_EQ(record.length, iptc.size());
    EXPECT_TRUE(std::equal(iptc.begin(), iptc.end(), record.data));
    EXPECT_EQ(o.image->GetExtension(26, nullptr), 0x410D);
}

TEST_F(ImageFileOps, SettingTheIptcBlockChecksItsArguments)
{
    const std::vector<uint8_t> iptc = Iptc("studio");
    struct Case {
        const char* name;
        uintptr_t length;
        bool data;
        uint32_t flags;
        SdkStatus status;
        int writes;
    };
    const Case cases[] = {
        {"the same bytes", iptc.size(), true, 0, sdk_status::kOk, 0},
        {"a length without data", 8, false, 0, sdk_status::kInvalid, 0},
        {"flags above 3", iptc.size(), true, 4, sdk_status::kBadFlags, 0},
        {"flag bit 0 keeps the file", 4, true, 1, sdk_status::kOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o = WithIptc(iptc);
        const std::vector<uint8_t> other = {1, 2, 3, 4};
        const uint8_t* data = c.length == 4 ? other.data() : iptc.data();
        EXPECT_EQ(o.image->SetExtension(26, c.length, c.data ? reinterpret_cast<uintptr_t>(data) : 0, c.flags, 0, 0),
                  c.status);
        EXPECT_EQ(LastSource().WriteCount(), c.writes);
    }
    Opened camera = WithIptc(iptc, FakeSdkSource::Role::ScsiCamera);
    EXPECT_EQ(SetIptc(*camera.image, Iptc("other")), 0x6F1D);
    EXPECT_EQ(LastSource().WriteCount(), 0);
}

TEST_F(ImageFileOps, GrownIptcBlockInMidFileMovesToTheEnd)
{
    Opened o = WithIptc(Iptc("a"));
    FakeSdkSource& source = LastSource();
    const std::vector<uint8_t> before = source.Bytes(0);
    const uint32_t oldPosition = o.image->IptcDataPosition();
    const std::vector<uint8_t> grown = Iptc(std::string(60, 'x'));
    ASSERT_EQ(SetIptc(*o.image, grown), 0);
    const std::vector<uint8_t>& after = source.Bytes(0);
    ASSERT_EQ(after.size(), before.size() + grown.size());
    // Everything of the old file but IFD0 stays as it was, the old block and the raw data
    // behind it included.
    const Ifd ifd0 = ReadIfd0(after);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            EXPECT_GE(i, ifd0.offset) << i;
            EXPECT_LT(i, ifd0.offset + 2 + 12u * ifd0.tags.size() + 4) << i;
        }
    }
    EXPECT_EQ(ifd0.header.IptcOffset, before.size());
    EXPECT_EQ(ifd0.header.IptcLength, grown.size());
    EXPECT_TRUE(std::equal(grown.begin(), grown.end(), after.begin() + static_cast<ptrdiff_t>(before.size())));
    ASSERT_EQ(source.SizeSet().size(), 1u);
    EXPECT_EQ(source.SizeSet()[0], after.size());
    EXPECT_NE(oldPosition, o.image->IptcDataPosition());

    // A smaller block afterwards stays where the grown one is.
    const std::vector<uint8_t> small = Iptc("b");
    ASSERT_EQ(SetIptc(*o.image, small), 0);
    EXPECT_EQ(source.Bytes(0).size(), after.size());
    EXPECT_EQ(ReadIfd0(source.Bytes(0)).header.IptcOffset, before.size());
}

TEST_F(ImageFileOps, FileWithoutIptcGetsAnEntryInItsFirstDirectory)
{
    struct Case {
        const char* name;
        size_t entries;  // IFD0 padded to this many entries
        SdkStatus status;
    };
    for (const Case c : {Case{"19 entries", 19, sdk_status::kOk}, Case{"20 entries", 20, sdk_status::kDirectoryFull}}) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = Family0();
        builder.MutateTiff([&](TiffBuilder& t, const auto&) { t.Ifd(0).PadToEntries(c.entries); });
        FakeSdkSource& source = Source();
        Opened o = Open(source, source.AddEntry("A.TIF", builder.Build()));
        ASSERT_EQ(o.status, 0u);
        const std::vector<uint8_t> iptc = Iptc("new");
        const size_t before = source.Bytes(0).size();
        EXPECT_EQ(SetIptc(*o.image, iptc), c.status);
        if (c.status != 0) continue;
        const Ifd ifd0 = ReadIfd0(source.Bytes(0));
        EXPECT_EQ(ifd0.tags.size(), c.entries + 1);
        EXPECT_TRUE(std::is_sorted(ifd0.tags.begin(), ifd0.tags.end()));
        EXPECT_EQ(ifd0.header.TagsUnordered, 0);
        EXPECT_EQ(ifd0.header.IptcOffset, before);
        EXPECT_EQ(ifd0.header.IptcLength, iptc.size());
        EXPECT_EQ(ifd0.link, 0u);
        // The entry is found again at its sorted place.
        EXPECT_EQ(o.image->IptcRecordPosition(), ifd0.header.IptcEntryPos);
    }
}

TEST_F(ImageFileOps, EntryIsNotAddedOverValuesOfOtherEntries)
{
    RawFileBuilder builder = Family0();
    // Software's text moved into the bytes behind IFD0's entries.
    builder.MutateTiff([](TiffBuilder& t, const auto&) { t.Ifd(0).PointValueAt(305, 1000); });
    FakeSdkSource& source = Source();
    Opened o = Open(source, source.AddEntry("A.TIF", builder.Build()));
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(SetIptc(*o.image, Iptc("x")), 0x6F1F);
}

TEST_F(ImageFileOps, UnorderedAndRepeatedEntriesAreSortedWhenTheBlockIsWritten)
{
    RawFileBuilder builder = Family0();
    builder.Options().iptc = Iptc("one");
    builder.MutateTiff([](TiffBuilder& t, const auto&) {
        t.Ifd(0).KeepInsertionOrder();
        t.Ifd(0).Add(306, rawgen::kAscii, {});  // a repeated DateTime, without a value
        t.Ifd(0).LinkValue(4096);
    });
    FakeSdkSource& source = Source();
    Opened o = Open(source, source.AddEntry("A.TIF", builder.Build()));
    ASSERT_EQ(o.status, 0u);
    const Ifd before = ReadIfd0(source.Bytes(0));
    ASSERT_EQ(before.header.TagsUnordered, 1);
    // The same block: the unordered directory forces the write.
    ASSERT_EQ(SetIptc(*o.image, Iptc("one")), 0);
    const Ifd after = ReadIfd0(source.Bytes(0));
    EXPECT_TRUE(std::is_sorted(after.tags.begin(), after.tags.end()));
    EXPECT_EQ(std::adjacent_find(after.tags.begin(), after.tags.end()), after.tags.end());
    EXPECT_EQ(after.tags.size(), before.tags.size() - 1);
    EXPECT_EQ(after.link, 4096u);
    EXPECT_EQ(after.header.IptcEntryPos, o.image->IptcRecordPosition());
}

TEST_F(ImageFileOps, BusyAndFailingWritesArriveWhole)
{
    Opened o = WithIptc(Iptc("a"));
    LastSource().AnswerBusy(0, 1);
    EXPECT_EQ(SetIptc(*o.image, Iptc("bb")), 0x1F0000);
    Opened other = WithIptc(Iptc("a"));
    LastSource().FailWriteAfter(0, 0, 0x70);
    EXPECT_EQ(SetIptc(*other.image, Iptc("cc")), 0x70);
}

TEST_F(ImageFileOps, ResolutionOfTheFile)
{
    using Hook = std::function<void(TiffBuilder&, const rawgen::RawFileLayout&)>;
    const auto entries = [](int32_t x, int32_t xDen, int32_t yDen, int unit) -> Hook {
        return [=](TiffBuilder& t, const rawgen::RawFileLayout& l) {
            for (uint16_t tag : {282, 283, 296}) t.Ifd(l.sub1).Remove(tag);
            t.Ifd(l.sub1).AddRationals(282, {x, xDen}).AddRationals(283, {x, yDen});
            if (unit != 0) t.Ifd(l.sub1).Add(296, rawgen::kShort, {static_cast<uint32_t>(unit)});
            t.Ifd(l.sub1).PadToEntries(9);
        };
    };
    struct Case {
        const char* name;
        Hook hook;
        SdkResolutionExtension expected;
    };
    const Case cases[] = {
        {"3000/1000 per inch", entries(3000, 1000, 1000, 2), {3, 1, 2}},
        {"72/1 is the default", entries(72, 1, 1, 2), {300, 1, 0}},
        {"30000/100 per centimetre", entries(30000, 100, 100, 3), {300, 2, 1}},
        {"unit from the Y denominator", entries(118000, 1000, 2, 0), {118, 2, 2}},
        {"unit 4", entries(3000, 1000, 1000, 5), {300, 1, 0}},
        {"11000 per inch", entries(11000000, 1000, 1000, 2), {300, 1, 0}},
        {"10000.4 per inch rounds to the limit", entries(10000400, 1000, 1000, 2), {10000, 1, 2}},
        {"4000.5 per centimetre rounds past it", entries(4000500, 1000, 1000, 3), {300, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = Family0();
        builder.MutateTiff(c.hook);
        Opened o = OpenFamily0(builder);
        ASSERT_EQ(o.status, 0u);
        SdkResolutionExtension r{};
        ASSERT_EQ(o.image->GetExtension(29, &r), 0);
        EXPECT_EQ(r.value, c.expected.value);
        EXPECT_EQ(r.unit, c.expected.unit);
        EXPECT_EQ(r.origin, c.expected.origin);
    }
    // The reader refuses a rational with denominator 0.
    RawFileBuilder zero = Family0();
    zero.MutateTiff(entries(3000, 0, 1000, 2));
    EXPECT_EQ(OpenFamily0(zero).status, 0x600Eu);
}

TEST_F(ImageFileOps, ResolutionIsCheckedSavedAndReadBack)
{
    Opened o = OpenFamily0(Family0());
    FakeSdkSource& source = LastSource();
    struct Case {
        uint32_t value, unit;
        SdkStatus status;
    };
    for (const Case c :
         {Case{4001, 2, sdk_status::kBadResolutionValue}, Case{10001, 1, sdk_status::kBadResolutionValue},
          Case{0, 1, sdk_status::kBadResolutionValue}, Case{300, 3, sdk_status::kBadResolutionUnit},
          Case{10000, 1, sdk_status::kOk}, Case{4000, 2, sdk_status::kOk}}) {
        SCOPED_TRACE(testing::Message() << c.value << " unit " << c.unit);
        EXPECT_EQ(o.image->SetExtension(29, c.value, c.unit, 0, 0, 0), c.status);
    }
    EXPECT_TRUE(o.image->ResolutionChanged());
    ASSERT_EQ(o.image->SaveProcessParameters(), 0);
    EXPECT_FALSE(o.image->ResolutionChanged());
    FakeSdkSource& reopened = Source();
    Opened again = Open(reopened, reopened.AddEntry("A.TIF", source.Bytes(0)));
    ASSERT_EQ(again.status, 0u);
    SdkResolutionExtension r{};
    ASSERT_EQ(again.image->GetExtension(29, &r), 0);
    EXPECT_EQ(r.value, 4000u);
    EXPECT_EQ(r.unit, 2u);
    EXPECT_EQ(r.origin, 2u);
    // Setting the file's own value again writes nothing.
    const int writes = reopened.WriteCount();
    ASSERT_EQ(again.image->SetExtension(29, 4000, 2, 0, 0, 0), 0);
    ASSERT_EQ(again.image->SaveProcessParameters(), 0);
    EXPECT_EQ(reopened.WriteCount(), writes);
}

TEST_F(ImageFileOps, ResolutionWithoutEntriesCannotBeWritten)
{
    Opened mono = OpenFamily0(Family0(64, 48, false));
    ASSERT_EQ(mono.image->SetExtension(29, 200, 1, 0, 0, 0), 0);
    EXPECT_EQ(mono.image->SaveProcessParameters(), 0x600B);
    // Only the process block went to the file.
    ASSERT_EQ(LastSource().WriteCount(), 1);
    EXPECT_EQ(LastSource().Writes()[0].length, 2048u);
    SdkResolutionExtension r{};
    ASSERT_EQ(sdk_status::kOk, mono.image->GetExtension(29, &r));
    EXPECT_EQ(r.value, 300u) << "the file's setting comes back";

    // The same through the header rewrite of an image on the camera.
    FakeSdkSource& camera = Source(FakeSdkSource::Role::ScsiCamera);
    Opened onCamera = Open(camera, camera.AddEntry("A.TIF", Family0(64, 48, false).Build()));
    ASSERT_EQ(onCamera.status, 0u);
    ASSERT_EQ(onCamera.image->SetExtension(29, 200, 1, 0, 0, 0), 0);
    EXPECT_EQ(onCamera.image->SaveProcessParameters(), 0x600B);
    ASSERT_EQ(sdk_status::kOk, onCamera.image->GetExtension(29, &r));
    EXPECT_EQ(r.value, 300u);
}

TEST_F(ImageFileOps, ResolutionOfAnImageOnTheCameraIsWrittenThroughItsHeader)
{
    FakeSdkSource& camera = Source(FakeSdkSource::Role::ScsiCamera);
    Opened o = Open(camera, camera.AddEntry("A.TIF", Family0().Build()));
    ASSERT_EQ(o.status, 0u);
    ASSERT_EQ(o.image->SetExtension(29, 600, 1, 0, 0, 0), 0);
    ASSERT_EQ(o.image->SaveProcessParameters(), 0);
    // The process block, then the resolution: each a rewrite of the first 2048 bytes.
    ASSERT_EQ(camera.WriteCount(), 2);
    for (const FakeSdkSource::Write& write : camera.Writes()) {
        EXPECT_EQ(write.offset, 0u);
        EXPECT_EQ(write.length, 2048u);
    }
    FakeSdkSource& reopened = Source();
    Opened again = Open(reopened, reopened.AddEntry("A.TIF", camera.Bytes(0)));
    SdkResolutionExtension r{};
    ASSERT_EQ(again.image->GetExtension(29, &r), 0);
    EXPECT_EQ(r.value, 600u);
}

}  // namespace
