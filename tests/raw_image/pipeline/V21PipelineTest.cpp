// The V21 pipeline's own operations: its mode table, balance gains and the tables it keeps between
// renders, the raster decoding (plain, lossless, once, and the streams it refuses), the output
// ramp's scale, the thumbnail against a model, and the click measurements on the calibrated raw
// data and on the thumbnail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkLut.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/LosslessJpegEncoder.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/raw_image/MemoryFileImage.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V21Develop.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileOptions;

// A pipeline over `data` after `lead` bytes: width x height samples of `bytes` each.
void Raster(SdkPipelineV21& p, MemoryFileImage& image, uint32_t lead, uint32_t data, uint32_t width, uint32_t height)
{
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::SourceImage>(&image));
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::RasterLeadBytes>(lead));
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::RasterDataBytes>(data));
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::RasterWidth>(width));
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::RasterHeight>(height));
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::StoredSampleBytes>(2));
}

std::vector<uint16_t> Samples(const SdkPipelineV21& p, uint32_t lead, size_t count)
{
    std::vector<uint16_t> samples(count);
    std::memcpy(samples.data(), p.Raster() + lead, count * 2);
    return samples;
}

std::vector<uint16_t> Ramp12(uint32_t count)
{
    std::vector<uint16_t> values(count);
    for (uint32_t i = 0; i < count; ++i) values[i] = static_cast<uint16_t>((i * 37) % 4096);
    return values;
}

TEST(V21Pipeline, ModeTableByTypeMosaicAndProfile)
{
    SdkPipelineV21 p;
    ImageColourRecord profile;
    profile.front.mode = 4;
    struct Case {
        int32_t type;
        int32_t mosaic;
        int32_t option;
        bool profile;
        SdkStatus status;
        DevelopModes modes;
    };
    const DevelopModes defaults;
    const Case cases[] = {
        {0, 1, 0, false, sdk_status::kOk, {2, 1, 1, 1, 2, 1, 2, 1, 1, 2}},
        {2, 0, 0, false, sdk_status::kOk, {1, 0, 0, 1, 1, 0, 2, 0, 1, 2}},
        {2, 1, 0, false, sdk_status::kBadOutputType, defaults},
        {4, 1, 0, false, sdk_status::kOk, {0, 0, 1, 0, 3, 1, 0, 0, 0, 2}},
        {11, 1, 0, true, sdk_status::kOk, {0, 0, 1, 0, 4, 1, 0, 0, 0, 2}},
        {12, 1, 1, false, sdk_status::kOk, {0, 0, 1, 0, 5, 1, 0, 0, 0, 2}},
        {13, 1, 0, false, sdk_status::kOk, {0, 0, 1, 0, 2, 1, 0, 0, 0, 0}},
        {14, 1, 0, true, sdk_status::kColorModeForOutputType, {0, 0, 1, 0, 2, 1, 0, 0, 0, 0}},
        {16, 0, 0, false, sdk_status::kOk, {1, 0, 0, 1, 2, 0, 2, 0, 1, 1}},
        {15, 1, 0, false, sdk_status::kBadOutputType, defaults},
        {1, 1, 0, false, sdk_status::kBadOutputType, defaults},
        {17, 1, 0, false, sdk_status::kBadOutputType, defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " mosaic " << c.mosaic);
        ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::ColorRecord>(c.profile ? &profile : nullptr));
        DevelopModes m;
        EXPECT_EQ(p.ChooseDevelopModes(c.type, c.mosaic, 2, c.option, m), c.status);
        EXPECT_EQ(std::memcmp(&m, &c.modes, sizeof m), 0);
    }
    int32_t bytes = 0, channels = 0;
    EXPECT_EQ(p.GetOutputFormat(0, bytes, channels), 0u);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(p.GetOutputFormat(20, bytes, channels), 0u);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(p.GetOutputFormat(21, bytes, channels), 0x4113u);
}

TEST(V21Pipeline, BalanceTablesAreBuiltOncePerNeutralTriple)
{
    SdkPipelineV21 p;
    std::vector<uint16_t> compand(4096);
    for (uint32_t i = 0; i < 4096; ++i) compand[i] = static_cast<uint16_t>(i / 2);
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::CompandTable>(compand));
    float g[3] = {};
    ASSERT_EQ(p.ComputeBalanceGains(1000, 2000, 500, g[0], g[1], g[2], false), 0u);
    EXPECT_EQ(std::vector<float>(g, g + 3), (std::vector<float>{2.0f, 1.0f, 4.0f}));
    ASSERT_EQ(p.ComputeBalanceGains(1000, 2000, 500, g[0], g[1], g[2], true), 0u) << "through the compand table";
    EXPECT_EQ(std::vector<float>(g, g + 3), (std::vector<float>{2.0f, 1.0f, 4.0f}));
    EXPECT_EQ(p.ComputeBalanceGains(0, 2000, 500, g[0], g[1], g[2], false), 0x6F14u);
    EXPECT_EQ(p.ComputeBalanceGains(1, 2000, 500, g[0], g[1], g[2], true), 0x6F14u) << "1 maps to 0";

    ASSERT_EQ(p.PrepareBalanceTables({1000, 2000, 500}, 4096, 4095, false), 0u);
    EXPECT_EQ(p.BalanceBuilds(), 1u);
    EXPECT_EQ(refmodels::RefRamp(4096, 4095, 4.0),
              std::vector<uint16_t>(p.BalanceTable(2).begin(), p.BalanceTable(2).end()));
    EXPECT_EQ(p.BalanceTable(2)[1000], 4000);
    EXPECT_EQ(p.BalanceTable(2)[1024], 4095);
    ASSERT_EQ(p.PrepareBalanceTables({1000, 2000, 500}, 4096, 4095, false), 0u);
    EXPECT_EQ(p.BalanceBuilds(), 1u) << "the same triple: the tables are current";
    EXPECT_EQ(p.PrepareBalanceTables({1000, 0, 500}, 4096, 4095, false), 0x6F14u);
    ASSERT_EQ(p.PrepareBalanceTables({1000, 2000, 500}, 4096, 4095, false), 0u);
    EXPECT_EQ(p.BalanceBuilds(), 1u) << "a failed build leaves the cached triple";
    // What the triple is taken through is part of the tables: a new compand table rebuilds them.
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::CompandTable>(compand));
    ASSERT_EQ(p.PrepareBalanceTables({1000, 2000, 500}, 4096, 4095, true), 0u);
    EXPECT_EQ(p.BalanceBuilds(), 2u);
}

TEST(V21Pipeline, PlainRastersAreSwappedShiftedAndDecodedOnce)
{
    const uint32_t width = 40, height = 30, lead = 11;
    const std::vector<uint16_t> values = Ramp12(width * height);
    std::vector<uint8_t> file(lead, 0xEE);
    for (uint16_t v : values) {
        file.push_back(static_cast<uint8_t>((v << 4) >> 8));
        file.push_back(static_cast<uint8_t>(v << 4));
    }
    for (int32_t format : {1, 2}) {
        SCOPED_TRACE(format);
        MemoryFileImage image(file);
        SdkPipelineV21 p;
        Raster(p, image, lead, width * height * 2, width, height);
        int32_t done = 0;
        ASSERT_EQ(p.LoadRawData(nullptr, 0, &done, 2), 0u);
        ASSERT_EQ(done, 1);
        ASSERT_EQ(format == 2 ? p.DecodeRaster(0, 0, 0, 0) : p.DecodeRaster(0, 1, 1, 0), 0u);
        const std::vector<uint16_t> decoded = Samples(p, lead, values.size());
        if (format == 1) {
            EXPECT_EQ(decoded, values);
        } else {
            EXPECT_EQ(decoded[1], static_cast<uint16_t>(((values[1] << 4) >> 8) | ((values[1] << 12) & 0xF000)))
                << "as stored, in host order";
        }
        ASSERT_EQ(p.DecodeRaster(0, 1, 1, 0), 0u);
        EXPECT_EQ(Samples(p, lead, values.size()), decoded) << "decoded once";
    }
    // Not loaded completely: nothing to decode yet.
    std::vector<uint8_t> big(16 + 200000, 1);
    MemoryFileImage image(big);
    SdkPipelineV21 p;
    Raster(p, image, 16, 200000, 400, 250);
    int32_t done = 0;
    ASSERT_EQ(p.LoadRawData(nullptr, 1, &done, 2), 0u);
    ASSERT_EQ(done, 0);
    EXPECT_EQ(p.DecodeRaster(0, 1, 1, 0), 0x6F0Fu);
}

// A lead longer than the bytes a raster keeps in front of the data is not loaded: the raster
// starts that many bytes before the data, whose samples decode in place at an even address.
TEST(V21Pipeline, OnlyTheEndOfALongLeadIsLoaded)
{
    const uint32_t width = 40, height = 30;
    const std::vector<uint16_t> values = Ramp12(width * height);
    for (uint32_t lead : {6000u, 100001u}) {
        SCOPED_TRACE(lead);
        std::vector<uint8_t> file(lead);
        for (uint32_t i = 0; i < lead; ++i) file[i] = static_cast<uint8_t>(i * 7);
        for (uint16_t v : values) {
            file.push_back(static_cast<uint8_t>((v << 4) >> 8));
            file.push_back(static_cast<uint8_t>(v << 4));
        }
        MemoryFileImage image(file);
        SdkPipelineV21 p;
        Raster(p, image, lead, width * height * 2, width, height);
        ASSERT_EQ(p.LoadRawData(nullptr, 0, nullptr, 2), 0u);
        const uint64_t tail = SdkImagePipeline::kLeadTailBytes;
        EXPECT_EQ(p.RasterOrigin(), lead - tail);
        EXPECT_EQ(p.LoadedBytes(), tail + width * height * 2);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p.RasterData()) % alignof(uint16_t), 0u);
        ASSERT_EQ(p.DecodeRaster(0, 1, 1, 0), 0u);
        std::vector<uint16_t> decoded(values.size());
        std::memcpy(decoded.data(), p.RasterData(), decoded.size() * 2);
        EXPECT_EQ(decoded, values);
        // The left margin of the first row reads the lead's last bytes, as it did from a whole lead.
        RegionClip clip;
        std::vector<uint8_t> margin(4 * 2);
        ASSERT_EQ(sdk_status::kOk, p.CopyRegion(-4, 0, 4, 1, margin.data(), 2, 2, lead, clip));
        EXPECT_EQ(margin, std::vector<uint8_t>(file.begin() + lead - 8, file.begin() + lead));
    }
}

TEST(V21Pipeline, LosslessStreamsDecodeToTwelveBitsWithinTheRaster)
{
    const uint32_t width = 32, height = 20;
    struct Case {
        const char* name;
        int precision;
        uint32_t lead;
        int declaredHeight;
        SdkStatus status;
    };
    const Case cases[] = {
        {"precision 12", 12, 16, 0, sdk_status::kOk},
        {"precision 10: shifted up by 2", 10, 16, 0, sdk_status::kOk},
        {"an odd lead", 12, 17, 0, sdk_status::kOk},
        {"precision 14", 14, 16, 0, sdk_status::kCorruptStream},
        {"a frame taller than the raster", 12, 16, static_cast<int>(height) + 40, sdk_status::kCorruptStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int limit = 1 << c.precision;
        std::vector<uint16_t> values = Ramp12(width * height);
        for (uint16_t& v : values) v = static_cast<uint16_t>(v % limit);
        rawgen::LosslessFrame frame{static_cast<int>(width / 2), static_cast<int>(height), 2, values};
        rawgen::LosslessOptions options;
        options.precision = c.precision;
        if (c.declaredHeight != 0) {
            frame.height = c.declaredHeight;
            frame.samples.resize(static_cast<size_t>(width) * c.declaredHeight, 7);
        }
        const std::vector<uint8_t> stream = rawgen::EncodeLossless(frame, options);
        std::vector<uint8_t> file(c.lead, 0x55);
        file.insert(file.end(), stream.begin(), stream.end());
        MemoryFileImage image(file);
        SdkPipelineV21 p;
        Raster(p, image, c.lead, static_cast<uint32_t>(stream.size()), width, height);
        ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::RasterCompressed>(1));
        ASSERT_EQ(p.LoadRawData(nullptr, 0, nullptr, 2), 0u);
        ASSERT_EQ(p.DecodeRaster(0, 1, 1, 0), c.status);
        if (c.status != 0) continue;
        std::vector<uint16_t> expected = values;
        for (uint16_t& v : expected) v = static_cast<uint16_t>(v << (12 - c.precision));
        EXPECT_EQ(Samples(p, c.lead, expected.size()), expected);
        EXPECT_EQ(p.RasterExtent(), c.lead + width * height * 2u) << "the decoded samples are read beyond the stream";
    }
}

class V21Renders : public v21test::RawClassTest {};

TEST_F(V21Renders, TypesThatCannotBeGivenFailBeforeTheRasterIsRead)
{
    const rawiotest::Opened opened = OpenV21(v21test::File());
    ASSERT_EQ(opened.status, 0u);
    SdkPipelineV21& p = Pipeline(opened);
    StripSink sink(1 << 16);
    SdkImageBuffer record = sink.Record();
    for (int32_t type : {1, 21, 15}) {
        ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::OutputType>(type));
        EXPECT_EQ(p.RenderImage(&record, nullptr), 0x4113u) << type;
        EXPECT_EQ(p.Raster(), nullptr) << "nothing loaded";
    }
    // Types 12 to 14 ramp by the output scale, which may not be 0.
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::OutputType>(13));
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::OutputScale>(0.0f));
    EXPECT_EQ(p.RenderImage(&record, nullptr), 0x6603u);
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::DevelopOption>(1));
    EXPECT_EQ(p.RenderImage(&record, nullptr), 0u) << "option 1 does not ramp";
}

TEST_F(V21Renders, ThumbnailsFollowTheModelAndMustFitTheirBytes)
{
    const rawiotest::Opened opened = OpenV21(v21test::File());
    ASSERT_EQ(opened.status, 0u);
    SdkPipelineV21& p = Pipeline(opened);
    const uint32_t tw = 12, th = 8;
    const uint32_t offset = builder_.Tiff().BlobOffset(builder_.Layout().thumbnailBlob);
    const std::vector<uint8_t> rgb(file_.begin() + offset, file_.begin() + offset + 3 * tw * th);
    const refmodels::V21Params params = v21::Params(builder_, v21::Render{});
    // The model: 8-bit samples times 16 through the compand table (the identity), the balance
    // tables, the colour stage, then type 4.
    std::array<std::vector<uint16_t>, 3> tables;
    const float m = std::max({1200.0f, 2400.0f, 2100.0f});
    const float neutral[3] = {1200.0f, 2400.0f, 2100.0f};
    for (int k = 0; k < 3; ++k) tables[k] = refmodels::RefRamp(4096, 4095, m / neutral[k]);
    refmodels::Plane planes[3];
    for (int k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < tw * th; ++i)
            planes[k].push_back(static_cast<int16_t>(tables[k][rgb[3 * i + k] * 16u]));
    refmodels::ColourModel colour;
    colour.mode = 3;
    colour.colorPlanes = 1;
    colour.firstLimit = 4095;
    colour.matrixA = params.colourA;
    colour.matrixB = params.colourB;
    colour.channel = params.toneTable;
    colour.output = params.outputTable;
    colour.width = tw;
    colour.rows = th;
    ASSERT_EQ(refmodels::RefColourConvert(colour, planes[0], planes[1], planes[2]), 0u);
    refmodels::WriterModel writer;
    writer.columns = tw;
    writer.rows = th;
    writer.rotation = 90;
    writer.pad = 2;
    std::vector<uint8_t> expected(refmodels::RefStripBytes(writer), 0xAA);
    ASSERT_EQ(refmodels::RefWriteStrip(writer, planes[0], planes[1], planes[2], nullptr, expected), 0u);
    ASSERT_EQ(opened.image->SetRotateType(90.0f), 0);
    ASSERT_EQ(opened.image->SetImagePadBytes(2), 0);
    std::vector<uint8_t> out(expected.size(), 0xAA);
    ASSERT_EQ(opened.image->GetThumbnail(out.data()), 0);
    EXPECT_EQ(out, expected);

    // Width and height that the stored bytes cannot hold.
    ThumbnailComponentsRecord record = p.Params().ThumbnailComponents;
    record[6] = tw + 1;
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::ThumbnailComponents>(record));
    EXPECT_EQ(p.RenderThumbnail(out.data()), 0x6811u);
    record[6] = 0;
    ASSERT_EQ(sdk_status::kOk, p.Set<PipelineParam::ThumbnailComponents>(record));
    EXPECT_EQ(p.RenderThumbnail(out.data()), 0x6811u);
}

TEST_F(V21Renders, ClickBalanceOnTheCalibratedRawData)
{
    // A field of 1000 with a patch of 3500.
    const rawiotest::Opened opened = OpenV21(v21test::File([](RawFileOptions& o) {
        o.scene.reset();
        o.samples.assign(48 * 32, 1000);
        for (uint32_t y = 20; y < 26; ++y)
            for (uint32_t x = 30; x < 36; ++x) o.samples[y * 48 + x] = 3500;
        o.samples[8 * 48 + 9] = 1400;  // a colour 2 site
    }));
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    const SdkRect16 field{8, 8, 8, 6};
    uint16_t values[3] = {};
    ASSERT_EQ(image.CalculateWhiteBalance(&field, values), 0);
    // 12 colour 2 sites, one of them 1400.
    EXPECT_EQ(values[0], static_cast<uint16_t>((11 * 1000 + 1400) / 12));
    EXPECT_EQ(values[1], 1000);
    EXPECT_EQ(values[2], 1000);
    const SdkRect16 patch{28, 18, 8, 8};
    EXPECT_EQ(image.CalculateWhiteBalance(&patch, values), 0x6F05) << "3000 and above is clipped";
}

TEST_F(V21Renders, ClickBalanceOnTheThumbnail)
{
    const rawiotest::Opened opened = OpenV21(v21test::File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    int32_t onThumbnail = 1;
    ASSERT_EQ(image.SetHidden(9, &onThumbnail), 0);
    const uint32_t tw = 12;
    const uint32_t offset = builder_.Tiff().BlobOffset(builder_.Layout().thumbnailBlob);
    // The active area of 40 x 24 over the 12 x 8 thumbnail: a ratio of 3.
    auto mean = [&](uint32_t x, uint32_t y, uint32_t w, uint32_t h, int k) {
        uint64_t sum = 0;
        for (uint32_t r = y; r < y + h; ++r)
            for (uint32_t c = x; c < x + w; ++c) sum += file_[offset + 3 * (r * tw + c) + k] * 16u;
        return static_cast<uint16_t>(sum / (w * h));
    };
    const SdkRect16 rect{10, 7, 9, 6};  // thumbnail x 2, y 1, 3 x 2
    uint16_t values[3] = {};
    ASSERT_EQ(image.CalculateWhiteBalance(&rect, values), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(values[k], mean(2, 1, 3, 2, k)) << k;
    // The thumbnail shows the sensor unturned: the output's rotation changes nothing.
    ASSERT_EQ(image.SetRotateType(90.0f), 0);
    uint16_t turned[3] = {};
    ASSERT_EQ(image.CalculateWhiteBalance(&rect, turned), 0);
    EXPECT_EQ(std::vector<uint16_t>(turned, turned + 3), std::vector<uint16_t>(values, values + 3));
    // A rectangle past the right edge is moved back to end at the last column.
    const SdkRect16 edge{40, 7, 9, 6};
    ASSERT_EQ(image.CalculateWhiteBalance(&edge, values), 0);
    EXPECT_EQ(values[1], mean(9, 1, 3, 2, 1));
    // No active area to scale by.
    ClickContext context;
    context.balanceWord = &onThumbnail;
    context.rawWidth = 8;
    context.left = context.right = 4;
    context.rawHeight = 32;
    EXPECT_EQ(Pipeline(opened).MeasureClickBalance(rect, values, context), 0x6F0Eu);
}

}  // namespace
