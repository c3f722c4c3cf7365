// Camera JPEG files and wide camera files as image objects: the header read of the three IFDs,
// output types, extension and hidden values, saved windows, broken files, and the rewrites of
// the file's resolution and Photoshop segment, checked byte by byte over an in-memory source.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "raw_image/formats/JpegStatus.h"
#include "raw_image/formats/PhotoshopBlock.h"
#include "raw_image/formats/SdkJpegImage.h"
#include "raw_image/image/ImageExtensionRecords.h"
#include "tests/raw_image/ImageFixture.h"
#include "tests/support/StripSink.h"
#include "tools/rawgen/BaselineJpegMaker.h"
#include "tools/rawgen/CameraJpegBuilder.h"
#include "tools/rawgen/Irb8bimBuilder.h"

namespace rawiotest {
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
        const int32_t status = image.GetImage(&buffer, nullptr);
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
        file.image()->GetExtension(3, &value);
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
        uint32_t status;
        bool iptcLoaded;
    };
    const Case cases[] = {
        {"unknown model", [](CameraJpegBuilder& b) { b.Options().model = "NOSUCH"; }, 0x6802, false},
        {"thumbnail larger than its strip",
         [](CameraJpegBuilder& b) {
             b.MutateTiff([](rawgen::TiffBuilder& t) { Replace(t.Ifd(1), 256, 200); });
         },
         0x6802, true},
        {"thumbnail outside the header",
         [](CameraJpegBuilder& b) {
             b.MutateTiff([](rawgen::TiffBuilder& t) { Replace(t.Ifd(1), 273, 0x7FFFFF00); });
         },
         0x6802, true},
        {"stream past the end of the file",
         [](CameraJpegBuilder& b) {
             b.MutateTiff([](rawgen::TiffBuilder& t) { Replace(t.Ifd(0), 279, 0xFFFFFF00); });
         },
         0x6802, false},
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

TEST_F(CameraJpegImage, RendersTheStreamAsTheLibraryDecodesIt)
{
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        CameraJpegOptions o = Camera(48, 32, grey);
        const Bytes stream = rawgen::BaselineJpegMaker(48, 32, grey, 90).Build();
        o.stream = stream;
        JpegFile file = OpenJpeg(CameraJpegBuilder(o).Build());
        ASSERT_EQ(file.opened.status, 0u);
        for (int32_t type : {2, 4}) {
            if (grey && type == 4)
                continue;
            ASSERT_EQ(file.image()->SetImageType(type, 0), 0);
            Bytes expected;
            ASSERT_TRUE(rawgen::BaselineJpegMaker::Decode(stream, &expected, type == 2).ok);
            EXPECT_EQ(Render(*file.image(), 48 * 32 * 3), expected) << type;
        }
    }
}

// ---- the Photoshop segment -------------------------------------------------------------------------

TEST(PhotoshopBlock, ResolutionDataAndTheFixedTemplate)
{
    uint8_t data[16];
    SdkResolutionExtension perInch{300, 1, 2};
    ASSERT_EQ(BuildResolutionData(&perInch, data), 0u);
    EXPECT_EQ(Bytes(data, data + 16),
              (Bytes{0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0x01, 0x2C, 0, 0, 0, 1, 0, 1}));
    SdkResolutionExtension perCentimetre{118, 2, 2};
    ASSERT_EQ(BuildResolutionData(&perCentimetre, data), 0u);
    EXPECT_EQ(Bytes(data, data + 16),
              (Bytes{0x01, 0x2B, 0xB8, 0x51, 0, 2, 0, 1, 0x01, 0x2B, 0xB8, 0x51, 0, 2, 0, 1}));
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
    EXPECT_EQ(Bytes(block.begin() + 36, block.begin() + 48), (Bytes{'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16}));
    EXPECT_EQ(block[48], 0x01);
    EXPECT_EQ(block[49], 0x2C);

    Bytes empty;
    ASSERT_EQ(BuildPhotoshopBlock(nullptr, 0, &perInch, empty), 0u);
    EXPECT_EQ(empty.size(), 1100u);
    // The thumbnail resource's stream: a white 64 x 64 baseline image that decodes cleanly.
    const size_t thumbnail = Find(empty, {0xFF, 0xD8, 0xFF, 0xE0});
    ASSERT_NE(thumbnail, std::string::npos);
    const Bytes stream(empty.begin() + static_cast<ptrdiff_t>(thumbnail), empty.begin() + static_cast<ptrdiff_t>(thumbnail) + 658);
    Bytes pixels;
    const rawgen::JpegDecodeReport report = rawgen::BaselineJpegMaker::Decode(stream, &pixels);
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.warnings, 0);
    EXPECT_EQ(pixels.size(), 64u * 64u * 3u);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 255; }));

    Bytes tooLarge(photoshop_block::kMaxIptcBytes + 1, 7);
    EXPECT_EQ(BuildPhotoshopBlock(tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), &perInch, block), 0x411Bu);
    tooLarge.pop_back();
    ASSERT_EQ(BuildPhotoshopBlock(tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), &perInch, block), 0u);
    EXPECT_EQ((block[2] << 8) | block[3], 0xFFFE);
    EXPECT_EQ(BuildPhotoshopBlock(iptc.data(), 5, nullptr, block), 0x410Du);
}

}  // namespace
}  // namespace rawiotest
