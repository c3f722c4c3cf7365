// The pipelines of camera JPEG images and wide camera files inside the SDK core: the decode of the
// stored stream with its stage codes and warnings, strip renders against the library's own decode,
// sub-sampling, grey output, progress, thumbnails, and renders of stored RGB rasters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <jerror.h>

#include "raw_image/formats/SdkJpegErrorManager.h"
#include "raw_image/pipeline/JpegMemorySource.h"
#include "raw_image/pipeline/SdkJpegPipeline.h"
#include "raw_image/raw_classes/SdkJpegImage.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/BaselineJpegMaker.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/MosaicPattern.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"

using namespace TethrixSdk;

namespace {

using Bytes = std::vector<uint8_t>;
using rawgen::BaselineJpegMaker;
using rawgen::CameraJpegBuilder;

constexpr uint32_t kJpegWidth = 48;
constexpr uint32_t kJpegHeight = 32;

class JpegDataPipeline : public rawiotest::ImageTest {
protected:
    // A camera JPEG file around the stream, opened.
    rawiotest::Opened OpenStream(const Bytes& stream, bool grey = false, uint32_t width = kJpegWidth,
                                 uint32_t height = kJpegHeight)
    {
        rawgen::CameraJpegOptions o;
        o.width = width;
        o.height = height;
        o.grey = grey;
        o.stream = stream;
        FakeSdkSource& source = Source();
        const int32_t entry = source.AddEntry("IMG_0001.JPG", CameraJpegBuilder(o).Build(), 1);
        return Open(source, entry);
    }

    static SdkJpegPipeline& Jpeg(rawiotest::Opened& opened)
    {
        return static_cast<SdkJpegPipeline&>(*opened.image->Pipeline());
    }

    static SdkStatus Decode(rawiotest::Opened& opened)
    {
        SdkJpegPipeline& pipeline = Jpeg(opened);
        if (const SdkStatus loaded = pipeline.LoadRawData(nullptr, 0, nullptr, 3)) return loaded;
        return pipeline.DecodeRaster(0, 1, 1, 0);
    }

    static Bytes Render(SdkImageBase& image, uint32_t bufferBytes, SdkStatus* status = nullptr,
                        ProgressProbe* probe = nullptr)
    {
        StripSink sink(bufferBytes);
        SdkImageBuffer buffer = sink.Record();
        DCProgressRecord progress{};
        if (probe != nullptr) progress = probe->Record();
        const SdkStatus result = image.GetImage(&buffer, probe != nullptr ? &progress : nullptr);
        if (status != nullptr)
            *status = result;
        else
            EXPECT_EQ(result, sdk_status::kOk);
        return sink.Joined();
    }

    // Every h-th pixel of every h-th row of a w-wide picture of `channels` bytes a pixel.
    static Bytes SubSampled(const Bytes& pixels, uint32_t width, uint32_t height, uint32_t channels, uint32_t h)
    {
        Bytes out;
        for (uint32_t y = 0; y + h <= height; y += h)
            for (uint32_t x = 0; x + h <= width; x += h)
                for (uint32_t k = 0; k < channels; ++k)
                    out.push_back(pixels[(static_cast<size_t>(y) * width + x) * channels + k]);
        return out;
    }
};

TEST_F(JpegDataPipeline, DecodeStatusesOfCleanBrokenAndWarningStreams)
{
    const size_t clean = BaselineJpegMaker(kJpegWidth, kJpegHeight).Build().size();
    struct Case {
        const char* name;
        BaselineJpegMaker maker;
        SdkStatus status;
        uint32_t height = kJpegHeight;  // of the image
    };
    const Case cases[] = {
        {"clean", BaselineJpegMaker(kJpegWidth, kJpegHeight), sdk_status::kOk},
        {"one warning", BaselineJpegMaker(kJpegWidth, kJpegHeight).JunkBeforeMarkers(1), sdk_status::kJpegOneWarning},
        {"three warnings", BaselineJpegMaker(kJpegWidth, kJpegHeight).JunkBeforeMarkers(3),
         sdk_status::kJpegSomeWarnings},
        {"six warnings", BaselineJpegMaker(kJpegWidth, kJpegHeight).JunkBeforeMarkers(6),
         sdk_status::kJpegManyWarnings},
        {"one row too tall", BaselineJpegMaker(kJpegWidth, kJpegHeight).TallerBy(1), sdk_status::kJpegStreamMismatch},
        {"cut in the scan", BaselineJpegMaker(kJpegWidth, kJpegHeight).TruncateTo(clean - 40),
         sdk_status::kJpegScanlinesStage},
        {"cut in the tables", BaselineJpegMaker(kJpegWidth, kJpegHeight).TruncateTo(100),
         sdk_status::kJpegReadHeaderStage},
        // The scan ends at the end marker with rows of the frame still to come: the library would
        // make them up from nothing, as many as the frame claims.
        {"a frame whose scan ends early", BaselineJpegMaker(kJpegWidth, kJpegHeight).TallerBy(64),
         sdk_status::kJpegScanlinesStage, kJpegHeight + 64},
        {"an arithmetic-coded scan", BaselineJpegMaker(kJpegWidth, kJpegHeight).Arithmetic(),
         sdk_status::kJpegStreamMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawiotest::Opened opened = OpenStream(c.maker.Build(), false, kJpegWidth, c.height);
        ASSERT_EQ(opened.status, 0u);
        EXPECT_EQ(Decode(opened), c.status);
        // A failed decode leaves the raster undecoded, so the next render decodes again.
        const bool decoded = c.status == sdk_status::kOk || sdk_status::IsJpegWarning(c.status);
        EXPECT_EQ(Jpeg(opened).RasterDecoded(), decoded);
        SdkStatus status = sdk_status::kOk;
        Render(*opened.image, kJpegWidth * kJpegHeight * 3, &status);
        EXPECT_EQ(status, decoded ? sdk_status::kOk : c.status);
    }
}

TEST_F(JpegDataPipeline, DecodeNeedsTheWholeStreamAndARaster)
{
    rawiotest::Opened opened = OpenStream(BaselineJpegMaker(kJpegWidth, kJpegHeight).Build());
    ASSERT_EQ(opened.status, 0u);
    EXPECT_EQ(Jpeg(opened).DecodeRaster(0, 1, 1, 0), 0x6F0Fu);
    const Bytes stream = BaselineJpegMaker(kJpegWidth, kJpegHeight).Build();
    EXPECT_EQ(Jpeg(opened).DecodeJpegRaster(stream.data(), stream.size()), 0x6F10u);
}

TEST_F(JpegDataPipeline, TheMemorySourceEndsAtTheStreamsEnd)
{
    // A decoder that asks for more than the stream holds gets the library's premature-end error,
    // and skips past the end only drain what is left.
    const Bytes stream = BaselineJpegMaker(kJpegWidth, kJpegHeight).TruncateTo(300).Build();
    jpeg_decompress_struct info{};
    SdkJpegErrorManager errors;
    info.err = SdkJpegInstallErrorManager(&errors);
    JpegMemorySource source;
    if (setjmp(errors.jump) != 0) {
        EXPECT_EQ(info.err->msg_code, JERR_INPUT_EOF);
        EXPECT_EQ(source.pub.bytes_in_buffer, 0u);
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    AttachJpegMemorySource(&info, source, stream.data(), stream.size());
    source.pub.init_source(&info);
    ASSERT_TRUE(source.pub.fill_input_buffer(&info));
    EXPECT_EQ(source.pub.bytes_in_buffer, stream.size());
    source.pub.skip_input_data(&info, 100);
    EXPECT_EQ(source.pub.bytes_in_buffer, stream.size() - 100);
    source.pub.skip_input_data(&info, 100000);
    EXPECT_EQ(source.pub.bytes_in_buffer, 0u);
    source.pub.fill_input_buffer(&info);
    ADD_FAILURE() << "a refill at the end returned";
}

TEST_F(JpegDataPipeline, RendersEqualTheLibrarysFastDecodeAtEverySubSampling)
{
    for (bool grey : {false, true}) {
        const Bytes stream = BaselineJpegMaker(kJpegWidth, kJpegHeight, grey).Build();
        rawiotest::Opened opened = OpenStream(stream, grey);
        ASSERT_EQ(opened.status, 0u);
        for (int32_t type : {4, 2}) {
            if (grey && type == 4) continue;
            SCOPED_TRACE(testing::Message() << (grey ? "grey" : "colour") << " type " << type);
            ASSERT_EQ(opened.image->SetImageType(type, 0), 0);
            const uint32_t channels = type == 2 ? 1 : 3;
            Bytes decoded;
            ASSERT_TRUE(BaselineJpegMaker::Decode(stream, &decoded, type == 2).ok);
            for (uint16_t s : {1, 2, 4}) {
                ASSERT_EQ(opened.image->SetSubSample(s), 0);
                // Small buffers: several strips of 8 rows.
                const Bytes out = Render(*opened.image, kJpegWidth / s * channels * 8);
                EXPECT_EQ(out, SubSampled(decoded, kJpegWidth, kJpegHeight, channels, s)) << "sub-sample " << s;
            }
            ASSERT_EQ(opened.image->SetSubSample(1), 0);
        }
    }
}

TEST_F(JpegDataPipeline, TurnedRendersAreTheUprightRenderTurned)
{
    const Bytes stream = BaselineJpegMaker(kJpegWidth, kJpegHeight).Build();
    rawiotest::Opened opened = OpenStream(stream);
    ASSERT_EQ(opened.status, 0u);
    const Bytes upright = Render(*opened.image, kJpegWidth * kJpegHeight * 3);
    ASSERT_EQ(opened.image->SetRotateType(90.0f), 0);
    const Bytes turned = Render(*opened.image, kJpegWidth * kJpegHeight * 3);
    ASSERT_EQ(turned.size(), upright.size());
    // A clockwise quarter turn: source row 0 becomes the last output column.
    for (uint32_t y = 0; y < kJpegHeight; ++y)
        for (uint32_t x = 0; x < kJpegWidth; ++x)
            for (uint32_t k = 0; k < 3; ++k)
                ASSERT_EQ(turned[(static_cast<size_t>(x) * kJpegHeight + (kJpegHeight - 1 - y)) * 3 + k],
                          upright[(static_cast<size_t>(y) * kJpegWidth + x) * 3 + k]);
}

TEST_F(JpegDataPipeline, ProgressOfOneStripAndOfSeveral)
{
    rawiotest::Opened opened = OpenStream(BaselineJpegMaker(kJpegWidth, kJpegHeight).Build());
    ASSERT_EQ(opened.status, 0u);
    ProgressProbe single;
    Render(*opened.image, kJpegWidth * kJpegHeight * 3, nullptr, &single);
    EXPECT_EQ(single.Steps(), 2u);
    ProgressProbe several;
    Render(*opened.image, kJpegWidth * 3 * 8, nullptr, &several);
    EXPECT_EQ(several.Steps(), 4u);
    ProgressProbe stop;
    stop.StopAt(2);
    SdkStatus status = sdk_status::kOk;
    Render(*opened.image, kJpegWidth * 3 * 8, &status, &stop);
    EXPECT_EQ(status, 0x4205);
}

TEST_F(JpegDataPipeline, ARasterKeptForGreyIsSizedAnewForColour)
{
    const Bytes stream = BaselineJpegMaker(kJpegWidth, kJpegHeight).Build();
    rawiotest::Opened opened = OpenStream(stream);
    ASSERT_EQ(opened.status, 0u);
    ASSERT_EQ(opened.image->SetImageType(2, 0), 0);
    Render(*opened.image, kJpegWidth * kJpegHeight);
    ASSERT_EQ(opened.image->SetImageType(4, 0), 0);
    Bytes decoded;
    ASSERT_TRUE(BaselineJpegMaker::Decode(stream, &decoded).ok);
    EXPECT_EQ(Render(*opened.image, kJpegWidth * kJpegHeight * 3), decoded);
}

TEST_F(JpegDataPipeline, ThumbnailsAndClicks)
{
    rawiotest::Opened opened = OpenStream(BaselineJpegMaker(kJpegWidth, kJpegHeight).Build());
    ASSERT_EQ(opened.status, 0u);
    const Bytes rgb = rawgen::RgbThumbnail(8, 6);
    Bytes out(8 * 6 * 3, 0xAA);
    EXPECT_EQ(opened.image->GetThumbnail(out.data()), 0);
    EXPECT_EQ(out, rgb);
    ASSERT_EQ(opened.image->SetImageType(2, 0), 0);
    Bytes grey(8 * 6, 0xAA);
    EXPECT_EQ(opened.image->GetThumbnail(grey.data()), 0);
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_EQ(grey[i], (256 * (299 * rgb[3 * i] + 587 * rgb[3 * i + 1] + 114 * rgb[3 * i + 2]) / 1000) >> 8) << i;

    // A thumbnail that states more pixels than its bytes hold is refused.
    SdkJpegPipeline& pipeline = Jpeg(opened);
    ThumbnailComponentsRecord record = pipeline.Params().ThumbnailComponents;
    record[6] = 9;
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::ThumbnailComponents>(record));
    EXPECT_EQ(pipeline.RenderThumbnail(out.data()), 0x6811u);
    record[6] = 0;
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::ThumbnailComponents>(record));
    EXPECT_EQ(pipeline.RenderThumbnail(out.data()), 0x6811u);

    SdkRect16 rect{0, 0, 8, 8};
    uint16_t neutral[3];
    EXPECT_EQ(pipeline.MeasureClickBalance(rect, neutral, ClickContext{}), 0x6812u);
}

TEST_F(JpegDataPipeline, WideFilesRenderTheirStoredPixels)
{
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Mode3Tiff();
    builder.Options().width = 640;
    builder.Options().height = 12;
    FakeSdkSource& source = Source();
    const int32_t entry = source.AddEntry("IMG_0001.TIF", builder.Build(), 0);
    rawiotest::Opened opened = Open(source, entry);
    ASSERT_EQ(opened.status, 0u);
    EXPECT_EQ(opened.descriptor.entryKind, 3);
    EXPECT_EQ(opened.descriptor.capabilities, 0x80u);
    const Bytes rgb = rawgen::RgbThumbnail(640, 12);
    EXPECT_EQ(Render(*opened.image, 640 * 3 * 6), rgb);
    ASSERT_EQ(opened.image->SetImageType(2, 0), 0);
    const Bytes grey = Render(*opened.image, 640 * 12);
    ASSERT_EQ(grey.size(), 640u * 12u);
    for (size_t i = 0; i < grey.size(); ++i)
        ASSERT_EQ(grey[i], ((299 * rgb[3 * i] + 587 * rgb[3 * i + 1] + 114 * rgb[3 * i + 2]) << 8) / 1000 >> 8) << i;
    SdkRect16 rect{0, 0, 8, 8};
    uint16_t neutral[3];
    EXPECT_EQ(opened.image->Pipeline()->MeasureClickBalance(rect, neutral, ClickContext{}), 0x6F11u);
    EXPECT_EQ(opened.image->SaveProcessParameters(), 0x6F11);
    EXPECT_EQ(opened.image->WriteWhiteBalanceFile("/tmp/x.WB", nullptr), 0x660D);
    EXPECT_EQ(opened.image->SetWhiteBalance(1, nullptr), 0x6F11);
}

}  // namespace
