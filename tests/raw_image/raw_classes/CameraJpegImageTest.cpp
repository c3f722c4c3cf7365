// Camera JPEG files and wide camera files as image objects: the header read of the three IFDs,
// output types, extension and hidden values, saved windows, broken files, and the rewrites of
// the file's resolution and Photoshop segment, checked byte by byte over an in-memory source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/formats/PhotoshopBlock.h"
#include "raw_image/raw_classes/SdkJpegImage.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/BaselineJpegMaker.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"
#include "tests/support/camera_sdk/StripSink.h"

using namespace TethrixSdk;

namespace TethrixSdk::rawiotest {
namespace {

using Bytes = std::vector<uint8_t>;
using rawgen::CameraJpegBuilder;
using rawgen::CameraJpegOptions;

constexpr int32_t kKindJpeg = 1;

CameraJpegOptions Camera(uint32_t width = 48, uint32_t height = 32, bool grey = false)
{
    CameraJpegOptions o;
    o.width = width;
    o.height = height;
    o.grey = grey;
    return o;
}

void Replace(rawgen::TiffIfd& ifd, uint16_t tag, uint32_t value)
{
    ifd.Remove(tag);
    ifd.Add(tag, rawgen::kLong, {value});
}

size_t Find(const Bytes& bytes, const Bytes& what, size_t from = 0)
{
    const auto at = std::search(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.end(), what.begin(), what.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

class CameraJpegImage : public ImageTest {
protected:
    struct JpegFile {
        FakeSdkSource* source = nullptr;
        int32_t entry = 0;
        Opened opened;
        SdkJpegImage* image() const { return static_cast<SdkJpegImage*>(opened.image.get()); }
        const Bytes& bytes() const { return source->Bytes(entry); }
    };

    JpegFile OpenJpeg(const Bytes& bytes, int32_t kind = kKindJpeg)
    {
        JpegFile file;
        file.source = &Source();
        file.entry = file.source->AddEntry("IMG_0001.JPG", bytes, kind);
        file.opened = Open(*file.source, file.entry);
        return file;
    }

    // The whole image in one strip of the current output type.
    static Bytes Render(SdkImageBase& image, uint32_t bytes)
    {
        StripSink sink(bytes);
        SdkImageBuffer buffer = sink.Record();
        const SdkStatus status = image.GetImage(&buffer, nullptr);
        EXPECT_EQ(status, 0);
        return sink.Joined();
    }
};

TEST_F(CameraJpegImage, HeaderOfColourAndGreyFilesInBothByteOrders)
{
    struct Case {
        rawgen::ByteOrder order;
        bool grey;
        const char* space;
    };
    for (const Case c : {Case{rawgen::ByteOrder::MM, false, "sRGB"}, Case{rawgen::ByteOrder::II, false, "sRGB"},
                         Case{rawgen::ByteOrder::II, true, "GRAY"}, Case{rawgen::ByteOrder::MM, true, "GRAY"}}) {
        SCOPED_TRACE(c.space + std::string(c.order == rawgen::ByteOrder::MM ? " MM" : " II"));
        CameraJpegOptions o = Camera(40, 24, c.grey);
        o.order = c.order;
        o.imageNumber = 321;
        CameraJpegBuilder builder(o);
        const JpegFile file = OpenJpeg(builder.Build());
        ASSERT_EQ(file.opened.status, 0u);
        const SdkImageDescriptor& d = file.opened.descriptor;
        EXPECT_EQ(d.entryKind, 1);
        EXPECT_EQ(Tag(d.colorSpace), c.space);
        EXPECT_EQ(d.colorFlag, c.grey ? 0 : 1);
        EXPECT_EQ(d.number, 321);
        EXPECT_EQ(d.family, 1);
        // The class word, read from the file's own folder, and no conversion until asked for.
        EXPECT_EQ(d.capabilities, 0x880u);
        EXPECT_EQ(d.whiteBalanceFileStatus, 0x6609);
        EXPECT_EQ(d.geometry.thumbnailWidth, 8u);
        EXPECT_EQ(d.geometry.thumbnailHeight, 6u);
        EXPECT_EQ(file.image()->JpegOffset(), builder.JpegOffset());
        EXPECT_EQ(std::string(d.textB, d.textBLength), "ok");
        EXPECT_EQ(std::string(d.textA, d.textALength), "caption");
    }
}

TEST_F(CameraJpegImage, OutputTypesOfColourAndGreyImages)
{
    JpegFile colour = OpenJpeg(CameraJpegBuilder(Camera()).Build());
    JpegFile grey = OpenJpeg(CameraJpegBuilder(Camera(48, 32, true)).Build());
    ASSERT_EQ(colour.opened.status, 0u);
    ASSERT_EQ(grey.opened.status, 0u);
    for (int32_t type = 0; type <= 20; ++type) {
        const bool colourTakes = type == 2 || type == 4 || type == 5 || type == 8 || type == 9;
        EXPECT_EQ(colour.image()->SetImageType(type, 0), colourTakes ? 0 : 0x4113) << type;
        EXPECT_EQ(grey.image()->SetImageType(type, 0), type == 2 ? 0 : 0x4113) << type;
    }
    EXPECT_EQ(grey.image()->Info().outputType, 2);
}

TEST_F(CameraJpegImage, ExtensionAndHiddenValues)
{
    JpegFile file = OpenJpeg(CameraJpegBuilder(Camera()).Build());
    ASSERT_EQ(file.opened.status, 0u);
    SdkJpegImage& image = *file.image();
    int32_t value = -1;
    EXPECT_EQ(image.GetExtension(27, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(image.GetExtension(1, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(image.GetExtension(0, &value), 0);
    EXPECT_EQ(value, 2);  // capture white-balance mode, tag 1020
    EXPECT_EQ(image.GetExtension(3, &value), 0);
    EXPECT_EQ(value, 250);
    float index = 0;
    EXPECT_EQ(image.GetExtension(4, &index), 0);
    EXPECT_FLOAT_EQ(index, 200.0f);
    EXPECT_EQ(image.GetExtension(5, &index), 0x600B);  // no F-number in the file
    EXPECT_EQ(image.GetExtension(17, &value), 0);
    EXPECT_EQ(value, 2);
    char text[8] = {};
    EXPECT_EQ(image.GetExtension(18, text), 0);
    EXPECT_STREQ(text, "ok");
    for (int32_t id : {2, 19, 33}) {
        EXPECT_EQ(image.GetExtension(id, &value), 0x6010) << id;
        EXPECT_EQ(image.SetExtension(id, 1, 0, 0, 0, 0), 0x4115) << id;
    }
    // A developed image keeps explicit balance values and has no preset values to give.
    EXPECT_EQ(image.SetExtension(20, 1, 0, 1, 0x00020001, 3), 0);
    EXPECT_EQ(image.SetExtension(20, 1, 0, 0, 0, 0), 0x6813);
    EXPECT_EQ(image.SetWhiteBalance(1, nullptr), 0x6812);
    SdkRect16 rect{0, 0, 8, 8};
    uint16_t neutral[3];
    EXPECT_EQ(image.CalculateWhiteBalance(&rect, neutral), 0x6812);

    EXPECT_EQ(image.GetHidden(17, &value), 0);
    EXPECT_EQ(value, 0);
    int32_t on = 5;
    EXPECT_EQ(image.SetHidden(17, &on), 0);
    EXPECT_EQ(image.GetHidden(17, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(image.Info().capabilities & 0x100u, 0x100u);
    EXPECT_EQ(image.GetHidden(4, &value), 0x6812);
    EXPECT_EQ(image.SetHidden(9, &on), 0x6812);
    EXPECT_EQ(image.WriteWhiteBalanceFile("/tmp/x.WB", nullptr), 0x6609);
}

TEST_F(CameraJpegImage, TagOf1002IsWrittenOnlyWhenItTurnsZeroOrNonZero)
{
    for (rawgen::ByteOrder order : {rawgen::ByteOrder::MM, rawgen::ByteOrder::II}) {
        CameraJpegOptions o = Camera();
        o.order = order;
        JpegFile file = OpenJpeg(CameraJpegBuilder(o).Build());
        ASSERT_EQ(file.opened.status, 0u);
        EXPECT_EQ(file.image()->SetExtension(3, 77, 0, 0, 0, 0), 0);
        EXPECT_EQ(file.source->WriteCount(), 0);
        EXPECT_EQ(file.image()->SetExtension(3, 0, 0, 0, 0, 0), 0);
        ASSERT_EQ(file.source->WriteCount(), 1);
        const Bytes& bytes = file.bytes();
        const uint32_t at = file.source->Writes()[0].offset;
        EXPECT_EQ(file.source->Writes()[0].length, 4u);
        EXPECT_TRUE(std::all_of(bytes.begin() + at, bytes.begin() + at + 4, [](uint8_t b) { return b == 0; }));
        int32_t value = -1;
        ASSERT_EQ(sdk_status::kOk, file.image()->GetExtension(3, &value));
        EXPECT_EQ(value, 0);
        // The value field of the entry holds 250 in the file's order before the write.
        Bytes original = CameraJpegBuilder(o).Build();
        const uint8_t expected = order == rawgen::ByteOrder::MM ? original[at + 3] : original[at];
        EXPECT_EQ(expected, 250);
    }
}

TEST_F(CameraJpegImage, SavedWindowsOfOtherSizes)
{
    JpegFile file = OpenJpeg(CameraJpegBuilder(Camera(120, 80)).Build());
    ASSERT_EQ(file.opened.status, 0u);
    const SdkJpegImage& image = *file.image();
    struct Case {
        int32_t savedWidth, savedHeight;
        SdkJpegImage::SavedWindow in;
        bool accepted;
        SdkJpegImage::SavedWindow out;
    };
    const Case cases[] = {
        // The same usable width: taken as it is.
        {120, 80, {10, 12, 40, 30, 0, 0}, true, {10, 12, 40, 30, 0, 0}},
        // A wider image: not taken.
        {100, 80, {10, 12, 40, 30, 0, 0}, false, {10, 12, 40, 30, 0, 0}},
        // 120 / 200 = 0.6 snaps to 2/3; offsets (200 - 180) / 2 and (130 - 120) / 2.
        {200, 130, {40, 20, 60, 30, 0, 0}, true, {20, 10, 40, 20, 0, 0}},
        // 120 / 300 = 0.4 snaps to 0.5: offsets 30 and 20, margins 2; the window is clamped to
        // the image and kept even.
        {300, 200, {100, 60, 200, 150, 2, 2}, true, {34, 18, 86, 62, 2, 2}},
    };
    for (const Case& c : cases) {
        SdkJpegImage::SavedWindow window = c.in;
        EXPECT_EQ(image.AcceptSavedWindow(window, c.savedWidth, c.savedHeight), c.accepted);
        EXPECT_EQ(window.x, c.out.x);
        EXPECT_EQ(window.y, c.out.y);
        EXPECT_EQ(window.width, c.out.width);
        EXPECT_EQ(window.height, c.out.height);
    }
}

TEST_F(CameraJpegImage, BrokenFilesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(CameraJpegBuilder&)> change;
        SdkStatus status;
        bool iptcLoaded;
    };
    const Case cases[] = {
        {"unknown model", [](CameraJpegBuilder& b) { b.Options().model = "NOSUCH"; }, sdk_status::kJpegFileCorrupt,
         false},
        {"thumbnail larger than its strip",
         [](CameraJpegBuilder& b) { b.MutateTiff([](rawgen::TiffBuilder& t) { Replace(t.Ifd(1), 256, 200); }); },
         sdk_status::kJpegFileCorrupt, true},
        {"thumbnail outside the header",
         [](CameraJpegBuilder& b) { b.MutateTiff([](rawgen::TiffBuilder& t) { Replace(t.Ifd(1), 273, 0x7FFFFF00); }); },
         sdk_status::kJpegFileCorrupt, true},
        {"stream past the end of the file",
         [](CameraJpegBuilder& b) { b.MutateTiff([](rawgen::TiffBuilder& t) { Replace(t.Ifd(0), 279, 0xFFFFFF00); }); },
         sdk_status::kJpegFileCorrupt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraJpegBuilder builder(Camera());
        c.change(builder);
        Bytes iptc = rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Title"}})).Build();
        builder.Options().app13 = iptc;
        JpegFile file = OpenJpeg(builder.Build());
        EXPECT_EQ(file.opened.status, c.status);
        // An unknown model leaves the IPTC record unread; the later IFDs come after it.
        if (file.opened.image) {
            EXPECT_EQ(file.opened.image->IptcLength() != 0, c.iptcLoaded);
        }
    }
}

// An 8 x 8 image's stream (tables and all) is larger than its decoded pixels: the raster holds
// the whole stream all the same.
TEST_F(CameraJpegImage, RendersTheStreamAsTheLibraryDecodesIt)
{
    for (const auto& [width, height] : {std::pair{48u, 32u}, std::pair{8u, 8u}}) {
        for (bool grey : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (grey ? " grey" : " colour"));
            CameraJpegOptions o = Camera(width, height, grey);
            const Bytes stream = rawgen::BaselineJpegMaker(width, height, grey, 90).Build();
            if (width == 8) {
                ASSERT_GT(stream.size(), size_t{width} * height * 3);
            }
            o.stream = stream;
            JpegFile file = OpenJpeg(CameraJpegBuilder(o).Build());
            ASSERT_EQ(file.opened.status, 0u);
            for (int32_t type : {2, 4}) {
                if (grey && type == 4) continue;
                ASSERT_EQ(file.image()->SetImageType(type, 0), 0);
                Bytes expected;
                ASSERT_TRUE(rawgen::BaselineJpegMaker::Decode(stream, &expected, type == 2).ok);
                EXPECT_EQ(Render(*file.image(), width * height * 3), expected) << type;
            }
        }
    }
}

// ---- rewrites of the file ----------------------------------------------------------------------------

struct Segment {
    size_t at;
    size_t size;
    uint8_t marker;
};

// The segments between SOI and the APP1 segment.
std::vector<Segment> HeadSegments(const Bytes& file)
{
    std::vector<Segment> segments;
    size_t p = 2;
    while (p + 4 <= file.size() && file[p] == 0xFF && file[p + 1] != 0xE1) {
        const size_t size = 2 + ((file[p + 2] << 8) | file[p + 3]);
        segments.push_back({p, size, file[p + 1]});
        p += size;
    }
    return segments;
}

Bytes SegmentOf(const Bytes& file, uint8_t marker)
{
    for (const Segment& s : HeadSegments(file)) {
        if (s.marker == marker)
            return Bytes(file.begin() + static_cast<ptrdiff_t>(s.at),
                         file.begin() + static_cast<ptrdiff_t>(s.at + s.size));
    }
    return {};
}

// The same file with its head segments in the given order of markers (their total size stays,
// so the TIFF structure keeps its place).
Bytes Reordered(const Bytes& file, const std::vector<uint8_t>& order)
{
    const std::vector<Segment> segments = HeadSegments(file);
    Bytes out(file.begin(), file.begin() + 2);
    for (uint8_t marker : order) {
        const Bytes segment = SegmentOf(file, marker);
        out.insert(out.end(), segment.begin(), segment.end());
    }
    const size_t rest = segments.back().at + segments.back().size;
    out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(rest), file.end());
    return out;
}

CameraJpegOptions WithEverySegment(rawgen::App8Form form = rawgen::App8Form::IForm)
{
    CameraJpegOptions o = Camera();
    o.jfif = true;
    o.app8 = form;
    o.app13 = rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Harbour"}})).AddResolutionInfo(300).Build();
    return o;
}

TEST_F(CameraJpegImage, ResolutionGoesToTheTiffEntriesJfifApp8AndTheResolutionResource)
{
    for (rawgen::App8Form form : {rawgen::App8Form::IForm, rawgen::App8Form::OtherForm}) {
        SCOPED_TRACE(form == rawgen::App8Form::IForm ? "I form" : "other form");
        JpegFile file = OpenJpeg(CameraJpegBuilder(WithEverySegment(form)).Build());
        ASSERT_EQ(file.opened.status, 0u);
        SdkJpegImage& image = *file.image();
        // The file's values as they are: nothing to write.
        EXPECT_EQ(image.UpdateResolution(true), 0u);
        EXPECT_EQ(file.source->WriteCount(), 0);

        ASSERT_EQ(image.SetResolution({72, 1, 2}), 0u);
        ASSERT_EQ(image.WriteResolution(), 0u);
        const Bytes& bytes = file.bytes();
        const Bytes jfif = SegmentOf(bytes, 0xE0);
        EXPECT_EQ(Bytes(jfif.begin() + 11, jfif.begin() + 16), (Bytes{1, 0, 72, 0, 72}));
        const Bytes app8 = SegmentOf(bytes, 0xE8);
        if (form == rawgen::App8Form::IForm) {
            EXPECT_EQ(Bytes(app8.begin() + 29, app8.begin() + 34), (Bytes{1, 0, 72, 0, 72}));
        } else {
            EXPECT_EQ(app8[13], 1);
            EXPECT_EQ(Bytes(app8.begin() + 24, app8.begin() + 26), (Bytes{0, 72}));
            EXPECT_EQ(Bytes(app8.begin() + 28, app8.begin() + 30), (Bytes{0, 72}));
        }
        const Bytes app13 = SegmentOf(bytes, 0xED);
        const size_t resource = Find(app13, {'8', 'B', 'I', 'M', 0x03, 0xED});
        ASSERT_NE(resource, std::string::npos);
        EXPECT_EQ(Bytes(app13.begin() + static_cast<ptrdiff_t>(resource) + 12,
                        app13.begin() + static_cast<ptrdiff_t>(resource) + 20),
                  (Bytes{0, 72, 0, 0, 0, 1, 0, 1}));
        EXPECT_EQ(image.WrittenDensity(), 72);
        // The TIFF entries: 72000/1000.
        const uint32_t x = image.JpegOffset() + file.source->Writes()[0].offset - image.JpegOffset();
        EXPECT_EQ((Bytes(bytes.begin() + x, bytes.begin() + x + 4)), (Bytes{0, 1, 0x19, 0x40}));
    }
}

TEST_F(CameraJpegImage, AShortApp8IsLeftAsItIs)
{
    CameraJpegOptions o = WithEverySegment();
    Bytes bytes = CameraJpegBuilder(o).Build();
    // Declare the APP8 segment shorter: its resolution fields would lie past its end.
    const Segment app8 = [&] {
        for (const Segment& s : HeadSegments(bytes))
            if (s.marker == 0xE8) return s;
        return Segment{};
    }();
    ASSERT_NE(app8.at, 0u);
    bytes[app8.at + 3] = 20;
    bytes[app8.at + 20 + 2] = 0xFF;
    bytes[app8.at + 20 + 3] = 0xFE;  // the rest becomes a comment segment
    bytes[app8.at + 20 + 4] = 0;
    bytes[app8.at + 20 + 5] = static_cast<uint8_t>(app8.size - 24);
    JpegFile file = OpenJpeg(bytes);
    ASSERT_EQ(file.opened.status, 0u);
    ASSERT_EQ(file.image()->SetResolution({150, 1, 2}), 0u);
    ASSERT_EQ(file.image()->WriteResolution(), 0u);
    EXPECT_EQ(Bytes(file.bytes().begin() + static_cast<ptrdiff_t>(app8.at),
                    file.bytes().begin() + static_cast<ptrdiff_t>(app8.at + app8.size)),
              Bytes(bytes.begin() + static_cast<ptrdiff_t>(app8.at),
                    bytes.begin() + static_cast<ptrdiff_t>(app8.at + app8.size)));
}

TEST_F(CameraJpegImage, ANewPhotoshopSegmentGoesInFrontOfApp1AndTheImageFollowsItsData)
{
    CameraJpegOptions o = Camera(48, 32);
    o.jfif = true;
    o.app8 = rawgen::App8Form::IForm;
    const Bytes before = CameraJpegBuilder(o).Build();
    JpegFile file = OpenJpeg(before);
    ASSERT_EQ(file.opened.status, 0u);
    SdkJpegImage& image = *file.image();
    const Bytes pixels = Render(image, 48 * 32 * 3);
    const uint32_t app1 = image.JpegOffset() - 10;

    const Bytes iptc = rawgen::IptcRecords({{120, "A quiet harbour"}});
    ASSERT_EQ(image.SetIptcBlock(static_cast<uint32_t>(iptc.size()), iptc.data(), 0), 0u);
    const Bytes& after = file.bytes();
    const size_t blockSize = after.size() - before.size();
    EXPECT_EQ(blockSize, 1100 + (iptc.size() + 3) / 4 * 4);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + app1), Bytes(before.begin(), before.begin() + app1));
    EXPECT_EQ(after[app1], 0xFF);
    EXPECT_EQ(after[app1 + 1], 0xED);
    EXPECT_EQ(Bytes(after.begin() + static_cast<ptrdiff_t>(app1 + blockSize), after.end()),
              Bytes(before.begin() + app1, before.end()));
    EXPECT_EQ(image.JpegOffset(), app1 + blockSize + 10);
    // The stream moved with everything behind it; a render reads it from its new place.
    EXPECT_EQ(Render(image, 48 * 32 * 3), pixels);
    // A reopened file reads the record back.
    JpegFile reopened = OpenJpeg(after);
    ASSERT_EQ(reopened.opened.status, 0u);
    const std::vector<uint8_t>& read = reopened.opened.image->IptcData();
    EXPECT_TRUE(std::equal(iptc.begin(), iptc.end(), read.begin()));
}

TEST_F(CameraJpegImage, AReplacedSegmentKeepsWhatLiesBetweenItAndApp1)
{
    CameraJpegOptions o = WithEverySegment();
    const Bytes built = CameraJpegBuilder(o).Build();
    const Bytes before = Reordered(built, {0xE0, 0xED, 0xE8});
    JpegFile file = OpenJpeg(before);
    ASSERT_EQ(file.opened.status, 0u);
    SdkJpegImage& image = *file.image();
    const Bytes pixels = Render(image, 48 * 32 * 3);
    const Bytes app8 = SegmentOf(before, 0xE8);
    const size_t oldBlock = SegmentOf(before, 0xED).size();

    const Bytes iptc = rawgen::IptcRecords({{5, "Harbour at dawn"}, {120, "Boats"}});
    ASSERT_EQ(image.SetIptcBlock(static_cast<uint32_t>(iptc.size()), iptc.data(), 0), 0u);
    const Bytes& after = file.bytes();
    EXPECT_EQ(SegmentOf(after, 0xE8), app8);
    const std::vector<Segment> segments = HeadSegments(after);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].marker, 0xED);
    EXPECT_EQ(segments[2].marker, 0xE8);
    EXPECT_EQ(after.size(), before.size() - oldBlock + segments[1].size);
    EXPECT_EQ(Render(image, 48 * 32 * 3), pixels);

    // An IPTC record the segment cannot hold is refused, and the file stays as it is.
    const Bytes written = after;
    const int writes = file.source->WriteCount();
    const Bytes huge(photoshop_block::kMaxIptcBytes + 4, 0x20);
    EXPECT_EQ(image.SetIptcBlock(static_cast<uint32_t>(huge.size()), huge.data(), 0), 0x6F1Eu);
    EXPECT_EQ(file.source->WriteCount(), writes);
    EXPECT_EQ(file.bytes(), written);
}

// ---- the Photoshop segment -------------------------------------------------------------------------

TEST(PhotoshopBlock, ResolutionDataAndTheFixedTemplate)
{
    uint8_t data[16];
    SdkResolutionExtension perInch{300, 1, 2};
    ASSERT_EQ(BuildResolutionData(&perInch, data), 0u);
    EXPECT_EQ(Bytes(data, data + 16), (Bytes{0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0x01, 0x2C, 0, 0, 0, 1, 0, 1}));
    SdkResolutionExtension perCentimetre{118, 2, 2};
    ASSERT_EQ(BuildResolutionData(&perCentimetre, data), 0u);
    EXPECT_EQ(Bytes(data, data + 16), (Bytes{0x01, 0x2B, 0xB8, 0x51, 0, 2, 0, 1, 0x01, 0x2B, 0xB8, 0x51, 0, 2, 0, 1}));
    EXPECT_EQ(BuildResolutionData(nullptr, data), 0x410Du);

    const Bytes iptc = {1, 2, 3, 4, 5};
    Bytes block;
    ASSERT_EQ(BuildPhotoshopBlock(iptc.data(), 5, &perInch, block), 0u);
    ASSERT_EQ(block.size(), 1106u);
    EXPECT_EQ((block[2] << 8) | block[3], 1104);
    EXPECT_EQ(std::string(block.begin() + 4, block.begin() + 18), std::string("Photoshop 3.0\0", 14));
    EXPECT_EQ(Bytes(block.begin() + 26, block.begin() + 30), (Bytes{0, 0, 0, 5}));
    EXPECT_EQ(Bytes(block.begin() + 30, block.begin() + 36), (Bytes{1, 2, 3, 4, 5, 0}));
    // The resolution resource comes first behind the IPTC data, with the record's values.
    EXPECT_EQ(Bytes(block.begin() + 36, block.begin() + 48),
              (Bytes{'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16}));
    EXPECT_EQ(block[48], 0x01);
    EXPECT_EQ(block[49], 0x2C);

    Bytes empty;
    ASSERT_EQ(BuildPhotoshopBlock(nullptr, 0, &perInch, empty), 0u);
    EXPECT_EQ(empty.size(), 1100u);
    // The thumbnail resource's stream: a white 64 x 64 baseline image that decodes cleanly.
    const size_t thumbnail = Find(empty, {0xFF, 0xD8, 0xFF, 0xE0});
    ASSERT_NE(thumbnail, std::string::npos);
    const Bytes stream(empty.begin() + static_cast<ptrdiff_t>(thumbnail),
                       empty.begin() + static_cast<ptrdiff_t>(thumbnail) + 658);
    Bytes pixels;
    const rawgen::JpegDecodeReport report = rawgen::BaselineJpegMaker::Decode(stream, &pixels);
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.warnings, 0);
    EXPECT_EQ(pixels.size(), 64u * 64u * 3u);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 255; }));

    Bytes tooLarge(photoshop_block::kMaxIptcBytes + 1, 7);
    EXPECT_EQ(BuildPhotoshopBlock(tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), &perInch, block), 0x6F1Eu);
    tooLarge.pop_back();
    ASSERT_EQ(BuildPhotoshopBlock(tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), &perInch, block), 0u);
    EXPECT_EQ((block[2] << 8) | block[3], 0xFFFE);
    EXPECT_EQ(BuildPhotoshopBlock(iptc.data(), 5, nullptr, block), 0x410Du);
}

}  // namespace
}  // namespace TethrixSdk::rawiotest
