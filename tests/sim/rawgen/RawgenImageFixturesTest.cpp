// The generators of the image layer's fixtures against hand-computed bytes: APP8 and APP13
// segments, GPS texts, and the family-0 file options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raw_image/formats/SdkTiffReader.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/GpsTextGen.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"

using namespace TethrixSdk;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(RawgenFixtures, App8SegmentsOfBothForms)
{
    const Bytes i = rawgen::App8Segment(rawgen::App8Form::IForm, 300);
    ASSERT_EQ(i.size(), 36u);
    EXPECT_EQ((Bytes{i.begin(), i.begin() + 7}), (Bytes{0xFF, 0xE8, 0, 34, 'T', 'X', 'I'}));
    EXPECT_EQ((Bytes{i.begin() + 29, i.begin() + 34}), (Bytes{1, 0x01, 0x2C, 0x01, 0x2C}));
    const Bytes other = rawgen::App8Segment(rawgen::App8Form::OtherForm, 118);
    ASSERT_EQ(other.size(), 32u);
    EXPECT_EQ(other[3], 30);
    EXPECT_EQ(other[6], 'R');
    EXPECT_EQ(other[13], 1);
    EXPECT_EQ(other[24], 0);
    EXPECT_EQ(other[25], 118);
    EXPECT_EQ(other[28], 0);
    EXPECT_EQ(other[29], 118);
    EXPECT_TRUE(rawgen::App8Segment(rawgen::App8Form::None, 1).empty());
}

TEST(RawgenFixtures, PhotoshopSegmentBytes)
{
    const Bytes segment = rawgen::Irb8bimBuilder().AddIptc({1, 2, 3, 4, 5}).AddResolutionInfo(300).Build();
    const std::string identifier = "Photoshop 3.0";
    Bytes expected = {0xFF, 0xED, 0, 0};
    expected.insert(expected.end(), identifier.begin(), identifier.end());
    expected.push_back(0);
    // IPTC: signature, id 0x0404, empty name (2 bytes), size 5, data padded to 6.
    expected.insert(expected.end(), {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0});
    // ResolutionInfo: 300.0 as 16.16, unit 1, display unit 1, twice.
    expected.insert(expected.end(), {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16});
    for (int axis = 0; axis < 2; ++axis) expected.insert(expected.end(), {0x01, 0x2C, 0, 0, 0, 1, 0, 1});
    expected[3] = static_cast<uint8_t>(expected.size() - 2);
    EXPECT_EQ(segment, expected);

    rawgen::IrbResource named;
    named.id = 0x0425;
    named.name = "ab";
    EXPECT_EQ(rawgen::Irb8bimBuilder().Add(named).Build().size(), 4u + 14u + 4 + 2 + 4 + 4);  // "ab" padded to 4
    EXPECT_EQ(rawgen::Irb8bimBuilder().DeclareLength(0x1234).Build()[2], 0x12);
    EXPECT_EQ(rawgen::Irb8bimBuilder().AddIptc({1}).TruncateTo(10).Build().size(), 10u);
}

TEST(RawgenFixtures, GpsTexts)
{
    EXPECT_EQ(rawgen::GllSentence({}), "$GPGLL,4916.45,N,12311.12,W,225444,A");
    // The textbook GGA sentence, checksum 47.
    EXPECT_EQ(rawgen::GgaSentence({}), "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
    const std::string record = rawgen::ReceiverRecord(0, 0, 100);
    ASSERT_EQ(record.size(), 92u);
    EXPECT_EQ(record.substr(0, 4), "PLGR");
    EXPECT_EQ(record.substr(44, 8), "00000000");
    // 400.0f is 0x43C80000: bytes 00 00 C8 43, given in the order 2, 3, 0, 1.
    EXPECT_EQ(record.substr(84, 8), "C8430000");
}

TEST(RawgenFixtures, Family0OptionsPlaceTheirBytes)
{
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Family0Raw();
    Bytes block(22);
    for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<uint8_t>(0xA0 + k);
    builder.Options().processBlock = block;
    builder.Options().iptc = {1, 2, 3, 4, 5, 6, 7, 8};
    builder.Options().description = "Z9";
    const Bytes file = builder.Build();
    SdkTiffReader reader;
    uint32_t first = 0;
    ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
    SdkTiffHeader ifd0;
    ASSERT_EQ(reader.ParseIfd(file.data(), file.size(), first, ifd0, nullptr, nullptr, false), 0u);
    EXPECT_EQ(std::string(ifd0.ImageDescription), "Z9");
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + ifd0.SettingsRecordOffset));
    EXPECT_EQ(ifd0.IptcLength, 8u);
    EXPECT_EQ(file[ifd0.IptcOffset + 7], 8);
    // IFD0 alone in its 256-byte block, its values in front of it.
    EXPECT_EQ(first, 768u);
    EXPECT_LT(ifd0.GrayResponseCurveOffset, 768u);
    EXPECT_GE(ifd0.SubIFDs[0], 1024u);
}

TEST(RawgenFixtures, CameraJpegStripEndsWithTheFileWhereverApp13Lies)
{
    for (bool after : {false, true}) {
        SCOPED_TRACE(after);
        rawgen::CameraJpegBuilder builder;
        builder.Options().app8 = rawgen::App8Form::IForm;
        builder.Options().app13 = rawgen::Irb8bimBuilder().AddIptc({1, 2, 3, 4}).Build();
        builder.Options().app13AfterApp1 = after;
        const Bytes file = builder.Build();
        SdkTiffReader reader;
        uint32_t first = 0;
        const uint8_t* tiff = file.data() + builder.JpegOffset();
        const size_t length = file.size() - builder.JpegOffset();
        ASSERT_EQ(reader.CheckHeader(tiff, length, first), 0u);
        SdkTiffHeader ifd0;
        ASSERT_EQ(reader.ParseIfd(tiff, length, first, ifd0, nullptr, nullptr, false), 0u);
        EXPECT_EQ(builder.JpegOffset() + ifd0.StripOffsets[0] + ifd0.StripByteCounts[0], file.size());
        EXPECT_EQ(file[file.size() - 2], 0xFF);
        EXPECT_EQ(file[file.size() - 1], 0xD9);
    }
}

}  // namespace
