// Opening family-0 raw files: what the header read puts into the image's descriptor and its
// pipeline, and the status of each broken file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/GpsTextGen.h"
#include "tests/raw_image/image/ImageFixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileBuilder;
using rawgen::TiffBuilder;
using rawgen::TiffIfd;
using rawiotest::ImageTest;
using rawiotest::Opened;
using rawiotest::Tag;

// Replaces tag 291 of IFD0 by `values`.
std::function<void(TiffBuilder&, const rawgen::RawFileLayout&)> Curve(std::vector<uint32_t> values)
{
    return [values](TiffBuilder& tiff, const rawgen::RawFileLayout&) {
        tiff.Ifd(0).Remove(291);
        tiff.Ifd(0).Add(291, rawgen::kShort, values);
    };
}

std::vector<uint32_t> RisingCurve(uint32_t count, uint32_t last)
{
    std::vector<uint32_t> values(count);
    for (uint32_t i = 0; i < count; ++i) values[i] = last * i / (count - 1);
    return values;
}

std::function<void(TiffBuilder&, const rawgen::RawFileLayout&)> Calibration(std::vector<uint8_t> block)
{
    return [block](TiffBuilder& tiff, const rawgen::RawFileLayout&) {
        tiff.Ifd(0).Remove(65535);
        tiff.Ifd(0).AddBytes(65535, rawgen::kUndefined, block);
    };
}

class Family0Header : public ImageTest {};

TEST_F(Family0Header, DescriptorOfAColourAndAMonochromeFile)
{
    struct Case {
        bool colour;
        const char* space;
        uint32_t colourBit;
        int32_t outputType;
    };
    for (const Case c : {Case{true, "sRGB", 0x200, 4}, Case{false, "GRAY", 0, 2}}) {
        SCOPED_TRACE(c.space);
        RawFileBuilder builder = Family0(3000, 2000, c.colour);
        builder.Options().imageNumber = 12;
        const Opened opened = OpenFamily0(builder);
        ASSERT_EQ(opened.status, 0u);
        const SdkImageDescriptor& d = opened.descriptor;
        EXPECT_EQ(Tag(d.colorSpace), c.space);
        EXPECT_EQ(d.capabilities & 0x200, c.colourBit);
        EXPECT_EQ(d.capabilities & 0x1900u, 0x1900u);
        EXPECT_EQ(d.capabilities & 0x80u, 0x80u) << "a file in a folder";
        EXPECT_EQ(d.colorFlag, c.colour ? 1 : 0);
        EXPECT_EQ(d.outputType, c.outputType);
        EXPECT_EQ(d.number, 12);
        EXPECT_EQ(d.family, 0);
        EXPECT_EQ(d.modelId, 4);  // TLXE3
        EXPECT_EQ(d.geometry.width, 3000u);
        EXPECT_EQ(d.geometry.height, 2000u);
        EXPECT_EQ(d.rawByteCount, 3000u * 2000u);
        EXPECT_STREQ(d.name, "IMG_0001.TIF");
        EXPECT_STREQ(d.model, "TLXE3");
        EXPECT_STREQ(d.software, "tethrix rawgen 1");
        EXPECT_STREQ(d.model2, "TLXE3 body");
        // 2026:12:12 10:11:12: seconds, minutes, hours, day, month - 1, year - 1900, -1 x 3.
        const uint16_t date[9] = {12, 11, 10, 12, 11, 126, 0xFFFF, 0xFFFF, 0xFFFF};
        EXPECT_EQ(std::memcmp(d.dateTime, date, sizeof date), 0);
        const SdkRect16 window = opened.image->OutputWindowValue();
        EXPECT_EQ(window.x, 6);
        EXPECT_EQ(window.y, 6);
        EXPECT_EQ(window.width, 2988);
        EXPECT_EQ(window.height, 1988);
        EXPECT_EQ(opened.image->CameraLine(), 2);
    }
}

TEST_F(Family0Header, ImageNumberComesFromTheDescriptionBehindItsFirstLetter)
{
    struct Case {
        const char* description;
        int32_t number;
    };
    for (const Case c : {Case{"A12", 12}, Case{"X7 studio", 7}, Case{"Q", 0}, Case{"12345", 2345}}) {
        SCOPED_TRACE(c.description);
        RawFileBuilder builder = Family0();
        builder.Options().description = c.description;
        const Opened opened = OpenFamily0(builder);
        ASSERT_EQ(opened.status, 0u);
        EXPECT_EQ(opened.descriptor.number, c.number);
        EXPECT_STREQ(opened.descriptor.description, c.description);
    }
}

TEST_F(Family0Header, SensorSizeChoosesTheCameraLineAndItsValues)
{
    struct Case {
        uint32_t width, height;
        int32_t line;
        uint16_t dayRed;  // DAY of M3, M5, M6
    };
    for (const Case c : {Case{1280, 1024, 0, 135}, Case{1536, 1024, 1, 147}, Case{640, 480, 2, 145}}) {
        SCOPED_TRACE(c.line);
        const Opened opened = OpenFamily0(Family0(c.width, c.height));
        ASSERT_EQ(opened.status, 0u);
        EXPECT_EQ(opened.image->CameraLine(), c.line);
        EXPECT_EQ(opened.image->Pipeline()->Get<PipelineParam::WhiteBalance>()[0], c.dayRed);
        EXPECT_EQ(opened.image->Pipeline()->Get<PipelineParam::SensorKind>(), c.line);
    }
}

TEST_F(Family0Header, MaximumSampleValueFollowsTheLastCurveValue)
{
    struct Case {
        uint32_t curveLast;
        int16_t stopX;
        uint16_t maximum;
    };
    for (const Case c : {Case{3000, 8700, 4095}, Case{5000, 4800, 4800}, Case{5000, 8700, 5000}}) {
        SCOPED_TRACE(c.curveLast);
        settings_.m6Points[4][0] = c.stopX;
        RawFileBuilder builder = Family0();
        builder.MutateTiff(Curve(RisingCurve(256, c.curveLast)));
        const Opened opened = OpenFamily0(builder);
        ASSERT_EQ(opened.status, 0u);
        EXPECT_EQ(opened.image->MaxSampleValue(), c.maximum);
        EXPECT_EQ(opened.image->Pipeline()->Get<PipelineParam::MaxSampleValue>(), c.maximum);
    }
}

TEST_F(Family0Header, CalibrationBlockGivesShadingAndUnpackLevel)
{
    std::vector<uint8_t> block(64, 0);
    block[0] = 4;  // second shading record: third, first, fourth, second, fifth value
    block[4] = 0xFE, block[5] = 0xFF;
    block[6] = 3, block[7] = 0;
    block[8] = 4, block[9] = 0;
    block[10] = 0x10, block[11] = 0x01;
    block[12] = 0x00, block[13] = 0x00, block[14] = 0x20, block[15] = 0x00;
    block[16] = 5, block[17] = 7;  // unpack level 7
    block[32] = 5, block[33] = 9;  // a second type-5 entry does not count
    block[48] = 3, block[54] = 1;  // all four entries set: the list ends after the fourth
    RawFileBuilder builder = Family0(1280, 1024);
    builder.MutateTiff(Calibration(block));
    const Opened opened = OpenFamily0(builder);
    ASSERT_EQ(opened.status, 0u);
    const SdkImagePipeline& p = *opened.image->Pipeline();
    EXPECT_EQ(p.Get<PipelineParam::UnpackLevel>(), 7);
    const ShadingRecord second = {3, 0x110, -2, 4, 0x200000};
    EXPECT_EQ(p.Get<PipelineParam::ShadingCoefficients2>(), second);
    const ShadingRecord first = {1, 0, 0, 0, 0};
    EXPECT_EQ(p.Get<PipelineParam::ShadingCoefficients>(), first);

    // Camera line 2 takes no unpack level.
    RawFileBuilder line2 = Family0(64, 48);
    line2.MutateTiff(Calibration(block));
    const Opened other = OpenFamily0(line2);
    ASSERT_EQ(other.status, 0u);
    EXPECT_EQ(other.image->Pipeline()->Get<PipelineParam::UnpackLevel>(), 0);
}

TEST_F(Family0Header, PipelineIsPrimedWithTheHeader)
{
    const Opened opened = OpenFamily0(Family0(64, 48, true));
    ASSERT_EQ(opened.status, 0u);
    const SdkImagePipeline& p = *opened.image->Pipeline();
    EXPECT_EQ(p.Get<PipelineParam::MosaicData>(), 1);
    EXPECT_EQ(p.Get<PipelineParam::SourceImage>(), opened.image.get());
    EXPECT_EQ(p.Get<PipelineParam::RasterWidth>(), 64u);
    EXPECT_EQ(p.Get<PipelineParam::RasterHeight>(), 48u);
    EXPECT_EQ(p.Get<PipelineParam::RasterDataBytes>(), 64u * 48u);
    ASSERT_EQ(p.Get<PipelineParam::CompandTable>().size(), 256u);
    EXPECT_EQ(p.Get<PipelineParam::CompandTable>()[255], rawgen::Family0CurveValue(255));
    EXPECT_EQ(p.Get<PipelineParam::OutputType>(), 4);
    EXPECT_EQ(p.Get<PipelineParam::SubSample>(), 1);
    const ThumbnailComponentsRecord thumbnail = p.Get<PipelineParam::ThumbnailComponents>();
    EXPECT_EQ(thumbnail[1], 16u * 12u);
    EXPECT_EQ(thumbnail[2], thumbnail[0] + 16u * 12u);
    EXPECT_EQ(thumbnail[6], 16u);
    EXPECT_EQ(thumbnail[7], 12u);
    ASSERT_FALSE(p.Get<PipelineParam::ThumbnailData>().empty());
    EXPECT_NE(p.Get<PipelineParam::RasterPublish>(), nullptr);
    EXPECT_STREQ(p.Get<PipelineParam::CalibrationModel>().data(), "TLXE3 body");
    EXPECT_STREQ(p.Get<PipelineParam::CalibrationFolder>().data(), "/fake/folder");
    // RGBMATRIX of M6 over 32.
    const RationalMatrix matrix = p.Get<PipelineParam::ColorBlockB>();
    EXPECT_EQ(matrix[0], 90);
    EXPECT_EQ(matrix[1], 32);
}

TEST_F(Family0Header, GpsSentenceInTheDescriptionBecomesDatedGpsText)
{
    RawFileBuilder builder = Family0();
    builder.Options().description = "A5 " + rawgen::GllSentence({}) + "\n" + std::string(10, ' ');
    const Opened opened = OpenFamily0(builder);
    ASSERT_EQ(opened.status, 0u);
    const SdkImageDescriptor& d = opened.descriptor;
    // The blanks behind the sentence make it long enough to carry its time.
    EXPECT_STREQ(d.description, "A5 Lat: 4916.45,N\rLon: 12311.12,W\rUTC: 225444,A\r");
    EXPECT_STREQ(d.dateGps, "Date: 12/12/2026  Time: 10:11:12  Lat: 4916.45,N  Lon: 12311.12,W  UTC: 225444,A");
    EXPECT_EQ(d.dateGpsLength, std::strlen(d.dateGps) + 1);
    EXPECT_EQ(d.number, 5);

    // Text that already holds GPS lines is only dated, from its first "UTC:" or "Lat:".
    RawFileBuilder dated = Family0();
    dated.Options().description = "A6 note UTC: 1\rLat: 2";
    const Opened other = OpenFamily0(dated);
    ASSERT_EQ(other.status, 0u);
    EXPECT_STREQ(other.descriptor.dateGps, "Date: 12/12/2026  Time: 10:11:12  UTC: 1  Lat: 2");
    EXPECT_STREQ(other.descriptor.description, "A6 note UTC: 1\rLat: 2");
}

TEST_F(Family0Header, SourceDecidesReadOnlyBitSoundAndCameraBit)
{
    for (auto role : {FakeSdkSource::Role::Folder, FakeSdkSource::Role::ImageFile, FakeSdkSource::Role::ScsiCamera}) {
        FakeSdkSource& source = Source(role);
        const int32_t entry = source.AddEntry("A.TIF", Family0().Build(), 0, 1, 0x5A21, 0x6000, true);
        const Opened opened = Open(source, entry);
        ASSERT_EQ(opened.status, 0u);
        EXPECT_EQ(opened.descriptor.capabilities & 0x01u, 0x01u);
        EXPECT_EQ(opened.descriptor.capabilities & 0x80u, role == FakeSdkSource::Role::ScsiCamera ? 0u : 0x80u);
        EXPECT_EQ(opened.descriptor.soundFlag, role == FakeSdkSource::Role::ImageFile ? 0 : 1);
    }
    FakeSdkSource& silent = Source();
    silent.NoCompanions();
    const Opened opened = Open(silent, silent.AddEntry("B.TIF", Family0().Build()));
    EXPECT_EQ(opened.status, sdk_status::kInvalid);
}

// Every row a broken family-0 file and the status it opens with.
TEST_F(Family0Header, BrokenFilesGiveTheirStatus)
{
    using Hook = std::function<void(TiffBuilder&, const rawgen::RawFileLayout&)>;
    struct Case {
        const char* name;
        std::function<void(RawFileBuilder&)> change;
        SdkStatus status;
    };
    const auto tiff = [](Hook hook) { return [hook](RawFileBuilder& b) { b.MutateTiff(hook); }; };
    const auto size = [](uint32_t w, uint32_t h) {
        return [w, h](RawFileBuilder& b) { b.Options().width = w, b.Options().height = h; };
    };
    const Case cases[] = {
        {"raw height 19", size(64, 19), sdk_status::kFileCorrupt},
        {"raw height 5", size(64, 5), sdk_status::kFileCorrupt},
        {"raw width 1", size(1, 48), sdk_status::kFileCorrupt},
        {"raw 20 x 20 opens", size(20, 20), sdk_status::kOk},
        {"model unknown", tiff([](TiffBuilder& t, const auto&) {
             t.Ifd(0).Remove(272);
             t.Ifd(0).AddAscii(272, "NOBODY");
         }),
         sdk_status::kFileCorrupt},
        {"model empty", tiff([](TiffBuilder& t, const auto&) {
             t.Ifd(0).Remove(272);
             t.Ifd(0).AddBytes(272, rawgen::kAscii, std::vector<uint8_t>(16, 0));
         }),
         sdk_status::kFileCorrupt},
        {"curve of 255 values", tiff(Curve(RisingCurve(255, 4095))), sdk_status::kFileCorrupt},
        {"curve count past the file", tiff([](TiffBuilder& t, const auto&) { t.Ifd(0).WriteCount(291, 0x80000001u); }),
         sdk_status::kFileCorrupt},
        {"curve offset past the file",
         tiff([](TiffBuilder& t, const auto&) { t.Ifd(0).PointValueAt(291, 0xFFFFFF00u); }), sdk_status::kFileCorrupt},
        {"thumbnail plane smaller than its frame", tiff([](TiffBuilder& t, const rawgen::RawFileLayout& l) {
             t.Ifd(l.sub0).Remove(279);
             t.Ifd(l.sub0).Add(279, rawgen::kLong, {10, 10, 10});
         }),
         sdk_status::kFileCorrupt},
        {"thumbnail planes past the file", tiff([](TiffBuilder& t, const rawgen::RawFileLayout& l) {
             t.Ifd(l.sub0).Remove(279);
             t.Ifd(l.sub0).Add(279, rawgen::kLong, {0x60000000u, 0x60000000u, 0x60000000u});
         }),
         sdk_status::kFileCorrupt},
        {"no sub-IFDs", tiff([](TiffBuilder& t, const auto&) { t.Ifd(0).Remove(330); }), sdk_status::kFileCorrupt},
        {"no TIFF mark", [](RawFileBuilder& b) { b.MutateBytes([](std::vector<uint8_t>& f) { f[0] = 'X'; }); },
         sdk_status::kNotTiff},
        {"first IFD offset 0",
         [](RawFileBuilder& b) { b.MutateBytes([](std::vector<uint8_t>& f) { std::memset(&f[4], 0, 4); }); },
         sdk_status::kFileCorrupt},
        {"eight entries in IFD0", tiff([](TiffBuilder& t, const auto&) { t.Ifd(0).WriteEntryCount(8); }),
         sdk_status::kFileCorrupt},
        {"link of 1 000 001", tiff([](TiffBuilder& t, const auto&) { t.Ifd(0).LinkValue(1000001); }),
         sdk_status::kFileCorrupt},
        {"link of 1 000 000 opens", tiff([](TiffBuilder& t, const auto&) { t.Ifd(0).LinkValue(1000000); }),
         sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = Family0();
        c.change(builder);
        const Opened opened = OpenFamily0(builder);
        EXPECT_EQ(opened.status, c.status);
    }
}

TEST_F(Family0Header, ProcessBlockOutsideTheFirst2048BytesCountsAsAbsent)
{
    RawFileBuilder builder = Family0();
    builder.MutateTiff([](TiffBuilder& t, const auto&) {
        t.Ifd(0).Remove(65535);
        t.Ifd(0).AddBytes(1021, rawgen::kUndefined, std::vector<uint8_t>(22, 1));
        t.Ifd(0).PointValueAt(1021, 2030);
    });
    const Opened opened = OpenFamily0(builder);
    ASSERT_EQ(opened.status, 0u);
    EXPECT_EQ(opened.image->StoredParamsPosition(), 0u);
    EXPECT_EQ(opened.descriptor.capabilities & 0x02u, 0u);
    EXPECT_EQ(opened.image->SaveProcessParameters(), 0x600A);
}

TEST_F(Family0Header, SourceFaultsArePassedOnAndNothingLeaks)
{
    struct Case {
        const char* name;
        std::function<void(FakeSdkSource&, int32_t)> fault;
        SdkStatus status;
    };
    const Case cases[] = {
        {"read of the first bytes fails", [](FakeSdkSource& s, int32_t e) { s.FailReadAt(e, 0, 0x5F11); },
         sdk_status::kNullFolderText},
        {"read of the thumbnail fails", [](FakeSdkSource& s, int32_t e) { s.FailReadAt(e, 9000, 0x5F12); },
         SdkStatus{0x5F12}},
        {"entry information fails", [](FakeSdkSource& s, int32_t) { s.FailInfo(0x5F09); }, sdk_status::kNoSuchEntry},
        {"file shrank to its header: zeros read, nothing beyond",
         [](FakeSdkSource& s, int32_t e) { s.TruncateTo(e, 2048); }, sdk_status::kOk},
        {"short reads from byte 100", [](FakeSdkSource& s, int32_t e) { s.ShortReadFrom(e, 100); },
         sdk_status::kFileCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A thumbnail as large as the image puts its bytes beyond the first 8192.
        RawFileBuilder builder = Family0();
        builder.Options().thumbnailWidth = 64;
        builder.Options().thumbnailHeight = 48;
        FakeSdkSource& source = Source();
        const int32_t entry = source.AddEntry("A.TIF", builder.Build());
        c.fault(source, entry);
        const Opened opened = Open(source, entry);
        EXPECT_EQ(opened.status, c.status);
    }
}

}  // namespace
