// Family-0 raw files developed through libtethrixsdk.so as a client does it: renders of every
// output type, rotation, sub-sampling and buffer size byte for byte against the reference model,
// larger renders of the two shading camera lines, thumbnails, click balance, broken files, and a
// colour-managed render against transicc.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/Family0Develop.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/SceneSamples.h"

namespace {

using rawgen::CalFileBuilder;
using rawgen::RawFileBuilder;
using Bytes = std::vector<uint8_t>;

// A family-0 file of a seeded scene; its thumbnail covers the sensor at the line's reduction.
RawFileBuilder Family0(uint32_t width, uint32_t height, bool colour, uint64_t seed)
{
    RawFileBuilder builder = RawFileBuilder::Family0Raw();
    rawgen::RawFileOptions& o = builder.Options();
    o.width = width;
    o.height = height;
    o.colourThumbnail = colour;
    const uint32_t reduction = family0::CameraLine(width, height) == 2 ? 16 : 8;
    o.thumbnailWidth = (width + reduction - 1) / reduction;
    o.thumbnailHeight = (height + reduction - 1) / reduction;
    o.samples = SceneSamples(width, height, seed, 25);
    return builder;
}

class Develop : public FolderImageTest {
protected:
    // Writes the file (and the calibration file, under a name in other case) and opens it.
    void OpenFile(RawFileBuilder& builder, const Bytes& cal = CalFileBuilder().Random(21, 80, 180).Build(),
                  const std::string& name = "A0001.TIF")
    {
        builder_ = builder;
        file_ = builder_.Build();
        cal_ = cal;
        if (!cal.empty()) folder_.Write("tlxe3 BO.CAL", AsText(cal));
        OpenBytes(name, file_);
    }

    refmodels::DevelopResult Model(int32_t type, int32_t rotation, uint16_t subSample, uint8_t pad, uint32_t buffer,
                                   std::array<int32_t, 5> colour2 = {0, 0, 0, 0, 0x100000},
                                   std::array<int32_t, 5> colour3 = {0, 0, 0, 0, 0x100000}, uint16_t level = 1)
    {
        family0::Render render;
        render.type = type;
        render.subSample = subSample;
        render.pad = pad;
        return refmodels::RefDevelopBase(family0::Raster(file_, builder_),
                                         family0::Params(builder_, render, cal_, colour2, colour3, level), buffer,
                                         rotation);
    }

    refmodels::DevelopResult ThumbnailModel(int32_t type, int32_t rotation, uint8_t pad,
                                            std::array<int32_t, 5> colour2 = {0, 0, 0, 0, 0x100000},
                                            std::array<int32_t, 5> colour3 = {0, 0, 0, 0, 0x100000}, uint16_t level = 1)
    {
        family0::Render render;
        render.type = type;
        render.pad = pad;
        const rawgen::RawFileOptions& o = builder_.Options();
        const uint32_t plane = o.thumbnailWidth * o.thumbnailHeight;
        const uint32_t offset = builder_.Tiff().BlobOffset(builder_.Layout().thumbnailBlob);
        const Bytes stored(file_.begin() + offset, file_.begin() + offset + (o.colourThumbnail ? 3 : 1) * plane);
        return refmodels::RefDevelopThumbnail(stored, plane,
                                              family0::Params(builder_, render, cal_, colour2, colour3, level),
                                              static_cast<int32_t>(o.width), static_cast<int32_t>(o.height), rotation);
    }

    RawFileBuilder builder_ = RawFileBuilder::Family0Raw();
    Bytes file_;
    Bytes cal_;
};

TEST_F(Develop, EveryTypeRotationSubSampleAndBufferGivesTheModelsBytes)
{
    RawFileBuilder builder = Family0(72, 48, true, 5);
    OpenFile(builder);
    enum class Buffer { kOneStrip, kMebibyte, kSixRows };
    int renders = 0;
    for (int32_t type : {0, 2, 3, 4, 6, 8, 12, 14}) {
        for (uint16_t subSample : {1, 2}) {
            for (int32_t rotation : {0, 90, 180, 270}) {
                Choose(type, rotation, subSample, type == 4 ? 1 : 0);
                const uint8_t pad = type == 4 ? 1 : 0;
                for (Buffer kind : {Buffer::kOneStrip, Buffer::kMebibyte, Buffer::kSixRows}) {
                    const uint32_t bytes = kind == Buffer::kOneStrip   ? image_.geometry.outputBytes
                                           : kind == Buffer::kMebibyte ? (1u << 20)
                                                                       : 6 * RowBytes();
                    SCOPED_TRACE(::testing::Message() << "type " << type << " sub-sample " << subSample << " rotation "
                                                      << rotation << " buffer " << bytes);
                    const refmodels::DevelopResult expected = Model(type, rotation, subSample, pad, bytes);
                    StripSink sink(bytes);
                    SdkImageBuffer record = sink.Record();
                    ASSERT_EQ(DCGetImage(&image_, &record, nullptr), static_cast<int32_t>(expected.status));
                    EXPECT_EQ(sink.StripBytes(), expected.stripBytes);
                    EXPECT_EQ(sink.Joined(), expected.image);
                    ++renders;
                }
            }
        }
    }
    EXPECT_EQ(renders, 192);
}

TEST_F(Develop, MonochromeFilesDevelopGrey)
{
    RawFileBuilder builder = Family0(72, 48, false, 6);
    OpenFile(builder);
    for (int32_t type : {2, 3}) {
        for (uint16_t subSample : {1, 2}) {
            Choose(type, 270, subSample, 3);
            const refmodels::DevelopResult expected = Model(type, 270, subSample, 3, 6 * RowBytes());
            StripSink sink(6 * RowBytes());
            SdkImageBuffer record = sink.Record();
            ASSERT_EQ(DCGetImage(&image_, &record, nullptr), 0);
            EXPECT_EQ(sink.Joined(), expected.image) << type << " " << subSample;
        }
    }
    EXPECT_EQ(DCSetImageType(&image_, 4), DC_STATUS_BAD_OUTPUT_TYPE);
}

TEST_F(Develop, TheFirstTwoCameraLinesAreShadedAtFullSize)
{
    const std::array<int32_t, 5> colour2 = {3, -400, 2, 250, 0x118000};
    const std::array<int32_t, 5> colour3 = {-2, 300, 4, -200, 0x0F0000};
    struct Case {
        uint32_t width;
        int32_t type, rotation;
        uint16_t subSample;
    } cases[] = {{1280, 4, 270, 1}, {1536, 6, 180, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        RawFileBuilder builder = Family0(c.width, 1024, true, 7);
        builder.Options().calibration = family0::CalibrationBlock(colour2, colour3, 16);
        OpenFile(builder, {}, "L" + std::to_string(c.width) + "_" + std::to_string(c.rotation) + ".TIF");
        Choose(c.type, c.rotation, c.subSample, 0);
        const refmodels::DevelopResult expected =
            Model(c.type, c.rotation, c.subSample, 0, 1u << 20, colour2, colour3, 16);
        ProgressProbe probe;
        DCProgressRecord progress = probe.Record();
        StripSink sink(1u << 20);
        SdkImageBuffer record = sink.Record();
        ASSERT_EQ(DCGetImage(&image_, &record, &progress), 0);
        EXPECT_GT(sink.Deliveries().size(), 1u);
        EXPECT_EQ(probe.Steps(), sink.Deliveries().size());
        EXPECT_EQ(probe.Reports().back().percent, 100);
        EXPECT_EQ(sink.StripBytes(), expected.stripBytes);
        EXPECT_TRUE(sink.Joined() == expected.image) << "the full-size render differs from the model";

        Bytes thumbnail(image_.geometry.thumbnailBytes + 4, 0xAA);
        ASSERT_EQ(DCGetThumbnail(&image_, thumbnail.data()), 0);
        const refmodels::DevelopResult thumb = ThumbnailModel(c.type, c.rotation, 0, colour2, colour3, 16);
        EXPECT_EQ(Bytes(thumbnail.begin(), thumbnail.end() - 4), thumb.image);
        EXPECT_EQ(image_.geometry.thumbnailWidth, c.rotation == 270 ? 128u : c.width / 8);
        DCCloseImage(&image_);
    }
}

TEST_F(Develop, ThumbnailsAtASixteenthWithPadAndRotation)
{
    RawFileBuilder builder = Family0(72, 48, true, 8);
    OpenFile(builder);
    for (int32_t type : {2, 4, 9, 13, 14}) {
        for (int32_t rotation : {0, 90}) {
            Choose(type, rotation, 1, 2);
            const refmodels::DevelopResult expected = ThumbnailModel(type, rotation, 2);
            ASSERT_EQ(expected.status, 0u);
            Bytes out(expected.image.size() + 3, 0xAA);
            ASSERT_EQ(DCGetThumbnail(&image_, out.data()), 0) << type;
            EXPECT_EQ(Bytes(out.begin(), out.end() - 3), expected.image) << "type " << type << " rotation " << rotation;
            EXPECT_EQ(Bytes(out.end() - 3, out.end()), Bytes(3, 0xAA));
        }
    }
    RawFileBuilder grey = Family0(72, 48, false, 9);
    OpenFile(grey, cal_, "G0001.TIF");
    Choose(3, 180, 1, 0);
    const refmodels::DevelopResult expected = ThumbnailModel(3, 180, 0);
    Bytes out(expected.image.size(), 0xAA);
    ASSERT_EQ(DCGetThumbnail(&image_, out.data()), 0);
    EXPECT_EQ(out, expected.image);
}

TEST_F(Develop, ClickBalanceOfARectangleOfTheNetFrame)
{
    RawFileBuilder builder = Family0(72, 48, true, 10);
    OpenFile(builder);
    const SdkRect16 rect{4, 2, 12, 8};  // raster (10, 8), 12 x 8
    uint16_t values[3] = {};
    ASSERT_EQ(DCCalculateWhiteBalance(&image_, &rect, values), 0);
    std::array<uint16_t, 256> curve{};
    for (int code = 0; code < 256; ++code)
        curve[static_cast<size_t>(code)] = rawgen::Family0CurveValue(static_cast<uint8_t>(code));
    const refmodels::DevelopRaster raster = family0::Raster(file_, builder_);
    const Bytes codes(file_.begin() + raster.lead + 8 * 72, file_.begin() + raster.lead + 16 * 72);
    refmodels::Plane samples =
        refmodels::RefUnpackRows(refmodels::RefBalanceTables(curve, 0, 48, {240, 240, 240}), codes, 72, 8, 8, true);
    refmodels::RefFlatFieldRows({cal_, 4095}, samples, 72, 0, 8, 8, true);
    const std::array<double, 3> means = refmodels::RefMeanCfaRect(samples, 72, 8, 10, 12);
    EXPECT_EQ(values[0], static_cast<uint16_t>(means[0]));
    EXPECT_EQ(values[1], static_cast<uint16_t>(means[1]));
    EXPECT_EQ(values[2], static_cast<uint16_t>(means[2]));
    const SdkRect16 odd{3, 2, 12, 8};
    EXPECT_EQ(DCCalculateWhiteBalance(&image_, &odd, values), 0x6F09);
}

// Files that open but cannot be developed, and what each render answers.
TEST_F(Develop, BrokenFilesGiveAStatusNeverACrash)
{
    using Hook = std::function<void(rawgen::TiffBuilder&, const rawgen::RawFileLayout&)>;
    struct Case {
        const char* name;
        Hook tiff;
        size_t cutBytes;  // bytes cut from the end of the file
        bool withCal;
        uint32_t calBytes;  // 0: the usual size
        int32_t render, thumbnail, click;
    };
    auto rawCount = [](uint32_t count) -> Hook {
        return [count](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& layout) {
            t.Ifd(layout.sub1).Remove(279);
            t.Ifd(layout.sub1).Add(279, rawgen::kLong, {count});
        };
    };
    auto thumbnailCounts = [](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& layout) {
        t.Ifd(layout.sub0).Remove(256);
        t.Ifd(layout.sub0).Add(256, rawgen::kLong, {1});
        t.Ifd(layout.sub0).Remove(257);
        t.Ifd(layout.sub0).Add(257, rawgen::kLong, {1});
        t.Ifd(layout.sub0).Remove(279);
        t.Ifd(layout.sub0).Add(279, rawgen::kLong, {2, 2, 2});
    };
    auto thumbnailSize = [](rawgen::TiffBuilder& t, const rawgen::RawFileLayout&) {
        t.Ifd(0).Remove(256);
        t.Ifd(0).Add(256, rawgen::kLong, {2});
    };
    const Case cases[] = {
        {"raster cut short", nullptr, 100, true, 0, 0x6002, 0, 0},
        {"no calibration file", nullptr, 0, false, 0, 2, 2, 2},
        {"calibration file of a header only", nullptr, 0, true, 200, 0x6002, 0x6002, 0x6002},
        {"raw byte count past the file's end", rawCount(0xFFFFFF00u), 0, true, 0, 0x6002, 0, 0},
        {"thumbnail planes of two bytes", thumbnailCounts, 0, true, 0, 0, 0x6002, 0},
        {"thumbnail smaller than the raster's", thumbnailSize, 0, true, 0, 0, 0x6002, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = Family0(72, 48, true, 11);
        if (c.tiff) builder.MutateTiff(c.tiff);
        if (c.cutBytes != 0) {
            const size_t cut = c.cutBytes;
            builder.MutateBytes([cut](Bytes& bytes) { bytes.resize(bytes.size() - cut); });
        }
        folder_.Write("tlxe3 BO.CAL", "");
        std::remove((folder_ / "tlxe3 BO.CAL").c_str());
        const Bytes cal =
            c.withCal ? CalFileBuilder(c.calBytes == 0 ? CalFileBuilder::kUsualBytes : c.calBytes).Build() : Bytes{};
        OpenFile(builder, cal, "B" + std::to_string(index++) + ".TIF");
        Choose(4, 0, 1, 0);
        StripSink sink(6 * RowBytes());
        SdkImageBuffer record = sink.Record();
        EXPECT_EQ(DCGetImage(&image_, &record, nullptr), c.render);
        Bytes thumbnail(image_.geometry.thumbnailBytes + 64, 0);
        EXPECT_EQ(DCGetThumbnail(&image_, thumbnail.data()), c.thumbnail);
        const SdkRect16 rect{0, 0, 8, 8};
        uint16_t values[3] = {};
        EXPECT_EQ(DCCalculateWhiteBalance(&image_, &rect, values), c.click);
        DCCloseImage(&image_);
    }
}

// The colour manager's transform against transicc of the same profiles, on the samples that the
// render hands it (those of the camera-RGB output).
TEST_F(Develop, ProfileConversionAgreesWithTransicc)
{
    if (std::system("command -v transicc >/dev/null 2>&1") != 0) GTEST_SKIP() << "transicc is not installed";
    const char* colourFolder = std::getenv("TETHRIX_COLOR_DIR");
    ASSERT_NE(colourFolder, nullptr);
    RawFileBuilder builder = Family0(72, 48, true, 12);
    OpenFile(builder);
    Choose(13, 0, 1, 0);
    StripSink camera(1u << 20);
    SdkImageBuffer record = camera.Record();
    ASSERT_EQ(DCGetImage(&image_, &record, nullptr), 0);

    uint32_t context = 0;
    int32_t library = 0;
    ASSERT_EQ(DCTCMSOpen(&context, &library), 0);
    const std::string input = std::string(colourFolder) + "/TLXD1xDaylightSource.icm";
    const std::string output = std::string(colourFolder) + "/TALVO_sRGB.icm";
    SdkProfileRecord profile{};
    SdkProfileHeader header{};
    ASSERT_EQ(DCTCMSSetProfile(&image_, 3, input.c_str(), 0, &profile, &header), 0);
    ASSERT_EQ(DCTCMSSetProfile(&image_, 4, output.c_str(), 0, &profile, &header), 0);
    ASSERT_EQ(DCSetImageType(&image_, 6), 0);
    ASSERT_EQ(DCTCMSSetMode(&image_, 2), 0);
    StripSink managed(1u << 20);
    record = managed.Record();
    ASSERT_EQ(DCGetImage(&image_, &record, nullptr), 0);
    const Bytes in = camera.Joined(), out = managed.Joined();
    ASSERT_EQ(in.size(), out.size());

    auto word = [](const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); };
    std::ostringstream lines;
    std::vector<size_t> pixels;
    for (size_t pixel = 0; pixel * 6 < in.size(); pixel += 97) {
        pixels.push_back(pixel);
        // transicc reads RGB on the 0..255 scale and, with -ew, writes 16-bit integers.
        char line[96];
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", word(in, pixel * 6) / 257.0,
                      word(in, pixel * 6 + 2) / 257.0, word(in, pixel * 6 + 4) / 257.0);
        lines << line;
    }
    const std::string inputs = folder_.Write("pixels.txt", lines.str());
    const std::string command = "transicc -t0 -ew -n -i\"" + input + "\" -o\"" + output + "\" < \"" + inputs + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int insideRange = 0;
    for (size_t pixel : pixels) {
        int values[3] = {};
        ASSERT_EQ(std::fscanf(pipe, "%d %d %d", &values[0], &values[1], &values[2]), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(word(out, pixel * 6 + 2 * k), values[k], 1) << "pixel " << pixel << " channel " << k;
            insideRange += values[k] > 1000 && values[k] < 64000 ? 1 : 0;
        }
    }
    pclose(pipe);
    EXPECT_GT(insideRange, 20) << "the spot values are not all clipped";
    EXPECT_EQ(DCTCMSSetMode(&image_, 1), 0);
    EXPECT_EQ(DCTCMSClose(context, &library), 0);
}

}  // namespace
