// The marker scan that tells a JPEG file from a TIFF file and finds the Exif block, the JFIF
// density, APP8 and the Photoshop resources, on hand-made segments and on generated files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raw_image/image/JpegMarkerScan.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"

using namespace TethrixSdk;

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Segment(uint8_t marker, const Bytes& body)
{
    const size_t length = body.size() + 2;
    Bytes out = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    Append(out, body);
    return out;
}

Bytes Jfif(uint8_t unit, uint16_t density)
{
    return Segment(
        0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, unit, static_cast<uint8_t>(density >> 8), static_cast<uint8_t>(density),
               static_cast<uint8_t>(density >> 8), static_cast<uint8_t>(density), 0, 0});
}

Bytes Exif() { return Segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0}); }

Bytes Jpeg(std::initializer_list<Bytes> segments)
{
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& s : segments) Append(out, s);
    return out;
}

const Bytes kScanData = {0xFF, 0xDA, 0, 2, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xD9};

TEST(JpegMarkerScan, StatusAndOffsetsOfHandMadeFiles)
{
    struct Case {
        const char* name;
        Bytes bytes;
        SdkStatus status;
        uint32_t jpegOffset;
    };
    // APP1 of 8 bytes: its TIFF header would lie behind the 18 bytes there are.
    const Bytes shortApp1 = Jpeg({Segment(0xE1, {'E', 'x', 'i', 'f', 0, 0}), {0xFF, 0xD9, 0, 0, 0, 0}});
    Bytes longFirst = Jpeg({Segment(0xE0, Bytes(40, 0))});
    longFirst.resize(30);
    const Case cases[] = {
        {"Exif at once", Jpeg({Exif(), kScanData}), sdk_status::kOk, 12},
        {"JFIF, then Exif", Jpeg({Jfif(1, 300), Exif(), kScanData}), sdk_status::kOk, 30},
        {"no APP1: the scan data holds no marker", Jpeg({Jfif(1, 300), kScanData}), sdk_status::kNoJpegMarkers, 0},
        {"no APP1: the bytes end first", Jpeg({Jfif(1, 300), Segment(0xDB, Bytes(10, 1))}), sdk_status::kBeyondHeader,
         0},
        {"TIFF", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, sdk_status::kNoJpegMarkers, 0},
        {"five bytes", {0xFF, 0xD8, 0xFF, 0xE1, 0}, sdk_status::kNoJpegMarkers, 0},
        {"first segment longer than the bytes", longFirst, sdk_status::kNoJpegMarkers, 0},
        {"first segment ends with the bytes", Jpeg({Exif()}), sdk_status::kNoJpegMarkers, 0},
        {"APP1 without its TIFF header", shortApp1, sdk_status::kBeyondHeader, 0},
        {"a position without a marker", Jpeg({Jfif(1, 300), {0x00, 0xE1, 0, 4, 0, 0}}), sdk_status::kNoJpegMarkers, 0},
        {"APP13 passed over without the flag",
         Jpeg({rawgen::Irb8bimBuilder().AddResolutionInfo(72).Build(), Exif(), kScanData}), sdk_status::kOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegMarkers m;
        EXPECT_EQ(ScanJpegMarkers(c.bytes.data(), c.bytes.size(), false, m), c.status);
        if (c.status == 0 && c.jpegOffset != 0) {
            EXPECT_EQ(m.jpegOffset, c.jpegOffset);
        }
    }
}

TEST(JpegMarkerScan, JfifDensityCountsOnlyFromAWholeJfifSegment)
{
    JpegMarkers m;
    const Bytes jfif = Jpeg({Jfif(1, 300), Exif(), kScanData});
    ASSERT_EQ(ScanJpegMarkers(jfif.data(), jfif.size(), false, m), 0u);
    EXPECT_EQ(m.densityUnit, 1);
    EXPECT_EQ(m.xDensity, 300);
    EXPECT_EQ(m.app0Position, 2u);
    EXPECT_EQ(m.app0Length, 16u);
    // A longer APP0 (with a thumbnail) keeps its density at bytes 11 to 13.
    Bytes thumbnail = Jfif(2, 118);
    thumbnail[3] = 16 + 30;
    thumbnail.insert(thumbnail.end(), 30, 0xAB);
    const Bytes withThumbnail = Jpeg({thumbnail, Exif(), kScanData});
    ASSERT_EQ(ScanJpegMarkers(withThumbnail.data(), withThumbnail.size(), false, m), 0u);
    EXPECT_EQ(m.densityUnit, 2);
    EXPECT_EQ(m.xDensity, 118);
    // Another APP0, or one too short: no JFIF fields, and the earlier density stays.
    const Bytes other = Jpeg({Segment(0xE0, {'J', 'F', 'X', 'X', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Exif(), kScanData});
    ASSERT_EQ(ScanJpegMarkers(other.data(), other.size(), false, m), 0u);
    EXPECT_EQ(m.app0Position, 0u);
    EXPECT_EQ(m.xDensity, 118);
    const Bytes tooShort = Jpeg({Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 1}), Exif(), kScanData});
    ASSERT_EQ(ScanJpegMarkers(tooShort.data(), tooShort.size(), false, m), 0u);
    EXPECT_EQ(m.app0Position, 0u);
}

TEST(JpegMarkerScan, PhotoshopResourcesAreWalkedWithinTheirSegment)
{
    using rawgen::Irb8bimBuilder;
    using rawgen::IrbResource;
    const Bytes iptc = rawgen::IptcRecords({{120, "caption"}});
    struct Case {
        const char* name;
        Bytes app13;
        bool reachesApp1;
        uint32_t firstResourceSize;  // 0: the IPTC positions stay 0
        bool resolutionFound;
    };
    IrbResource oddName;
    oddName.id = 0x0425;
    oddName.name = "abc";
    oddName.data = {1, 2, 3};
    IrbResource hugeSize;
    hugeSize.id = 0x0425;
    hugeSize.data = {1, 2};
    hugeSize.declaredSize = 0xFFFFFFF0u;
    IrbResource shortResolution;
    shortResolution.id = rawgen::kIrbResolutionInfo;
    shortResolution.data = Bytes(8, 1);
    shortResolution.declaredSize = 16;
    const auto size = static_cast<uint32_t>(iptc.size());
    // The first resource's data is taken as the IPTC block, whatever its id.
    const Case cases[] = {
        {"IPTC, then ResolutionInfo", Irb8bimBuilder().AddIptc(iptc).AddResolutionInfo(300).Build(), true, size, true},
        {"ResolutionInfo first", Irb8bimBuilder().AddResolutionInfo(300).AddIptc(iptc).Build(), true, 16, true},
        {"no ResolutionInfo: the walk goes on to APP1", Irb8bimBuilder().AddIptc(iptc).Build(), true, size, false},
        {"odd name before ResolutionInfo", Irb8bimBuilder().Add(oddName).AddResolutionInfo(72).Build(), true, 0, true},
        {"a size past everything", Irb8bimBuilder().Add(hugeSize).AddResolutionInfo(72).Build(), true, 0, false},
        {"ResolutionInfo whose data leaves the segment", Irb8bimBuilder().AddIptc(iptc).Add(shortResolution).Build(),
         true, size, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Jpeg({c.app13, Exif(), kScanData});
        JpegMarkers m;
        EXPECT_EQ(ScanJpegMarkers(file.data(), file.size(), true, m), 0u);
        EXPECT_EQ(m.jpegOffset != 0, c.reachesApp1);
        EXPECT_EQ(m.firstResourceSize, c.firstResourceSize);
        if (c.firstResourceSize != 0) {
            EXPECT_EQ(m.iptcRecordPosition, 2u);
            EXPECT_EQ(m.iptcDataPosition, 32u);
        }
        if (c.firstResourceSize == size) {
            EXPECT_TRUE(std::equal(iptc.begin(), iptc.end(), file.begin() + 32));
        }
        if (c.resolutionFound) {
            ASSERT_NE(m.resolutionInfoPosition, 0u);
            // 12 bytes behind its signature: the 16.16 resolution.
            EXPECT_EQ(file[m.resolutionInfoPosition - 12], '8');
            EXPECT_EQ(file[m.resolutionInfoPosition - 11], 'B');
            EXPECT_EQ(file[m.resolutionInfoPosition - 8], 0x03);
            EXPECT_EQ(file[m.resolutionInfoPosition - 7], 0xED);
        } else {
            EXPECT_EQ(m.resolutionInfoPosition, 0u);
        }
        EXPECT_EQ(m.app13LengthPlus2, static_cast<uint32_t>(c.app13[2] << 8 | c.app13[3]) + 2);
    }
}

TEST(JpegMarkerScan, PhotoshopHeadBeyondTheBytesAndTooLargeFirstResource)
{
    const Bytes app13 = rawgen::Irb8bimBuilder().AddIptc({1, 2, 3, 4}).Build();
    Bytes cut = Jpeg({app13});
    cut.resize(2 + 29);
    JpegMarkers m;
    // The length check passes (the segment's length field lies in the bytes) only in the real
    // file; a buffer of 31 bytes holds no whole APP13 head.
    cut[4] = 0, cut[5] = 10;
    EXPECT_EQ(ScanJpegMarkers(cut.data(), cut.size(), true, m), 0x6012u);

    rawgen::IrbResource big;
    big.id = rawgen::kIrbIptc;
    big.data = {1, 2, 3, 4};
    big.declaredSize = 0x7FFF;
    const Bytes file = Jpeg({rawgen::Irb8bimBuilder().Add(big).AddResolutionInfo(72).Build(), Exif(), kScanData});
    ASSERT_EQ(ScanJpegMarkers(file.data(), file.size(), true, m), 0u);
    EXPECT_EQ(m.iptcDataPosition, 0u);
    EXPECT_EQ(m.firstResourceSize, 0u);
}

TEST(JpegMarkerScan, CameraJpegFilesOfTheGenerator)
{
    struct Case {
        const char* name;
        rawgen::App8Form app8;
        bool app13;
        bool app13After;
        bool jfif;
    };
    const Case cases[] = {
        {"plain", rawgen::App8Form::None, false, false, false},
        {"JFIF and APP8 'I' form", rawgen::App8Form::IForm, false, false, true},
        {"APP8 other form and APP13 before APP1", rawgen::App8Form::OtherForm, true, false, false},
        {"APP13 after APP1", rawgen::App8Form::None, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawgen::CameraJpegBuilder builder;
        builder.Options().app8 = c.app8;
        builder.Options().jfif = c.jfif;
        builder.Options().app13AfterApp1 = c.app13After;
        if (c.app13)
            builder.Options().app13 = rawgen::Irb8bimBuilder().AddIptc({1, 2, 3, 4}).AddResolutionInfo(300).Build();
        const Bytes file = builder.Build();
        JpegMarkers m;
        ASSERT_EQ(ScanJpegMarkers(file.data(), file.size(), true, m), 0u);
        EXPECT_EQ(m.jpegOffset, builder.JpegOffset());
        const uint32_t app8At = c.jfif ? 20 : 2;
        EXPECT_EQ(m.app8Position, c.app8 == rawgen::App8Form::None ? 0u : app8At);
        EXPECT_EQ(m.app8Length, c.app8 == rawgen::App8Form::IForm ? 34u : c.app8 == rawgen::App8Form::None ? 0u : 30u);
        EXPECT_EQ(m.resolutionInfoPosition != 0, c.app13 && !c.app13After) << "a scan ends at APP1";
    }
}

}  // namespace
