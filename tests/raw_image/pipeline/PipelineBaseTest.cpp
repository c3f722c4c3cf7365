// The plain pipeline inside the SDK core: strip planning, raster loading and copying, stage modes,
// renders of family-0 files against the reference model on every thread count, progress, stops,
// strip callbacks, thumbnails, click balance and the ways a render fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/Family0Develop.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/SceneSamples.h"

using namespace TethrixSdk;

namespace {

using rawgen::CalFileBuilder;
using rawgen::RawFileBuilder;
using Bytes = std::vector<uint8_t>;

class PipelineBase : public rawiotest::ImageTest {
protected:
    struct Develop {
        rawiotest::Opened opened;
        RawFileBuilder builder = RawFileBuilder::Family0Raw();
        Bytes file;
        SdkImageBase& Image() { return *opened.image; }
        SdkImagePipeline& Pipeline() { return *opened.image->Pipeline(); }
    };

    // A family-0 file of a seeded scene, opened from a folder that holds its calibration file; an
    // IPTC block lies between the header and the raw data.
    std::unique_ptr<Develop> OpenDevelop(uint32_t width, uint32_t height, bool colour = true, uint64_t seed = 1,
                                         Bytes cal = CalFileBuilder().Random(9, 90, 170).Build(), Bytes iptc = {})
    {
        auto develop = std::make_unique<Develop>();
        develop->builder = Family0(width, height, colour);
        rawgen::RawFileOptions& o = develop->builder.Options();
        o.iptc = std::move(iptc);
        const uint32_t reduction = family0::CameraLine(width, height) == 2 ? 16 : 8;
        o.thumbnailWidth = (width + reduction - 1) / reduction;
        o.thumbnailHeight = (height + reduction - 1) / reduction;
        o.samples = SceneSamples(width, height, seed, 30);
        develop->file = develop->builder.Build();
        if (!cal.empty()) folder_.Write("TLXE3 bo.cal", std::string(cal.begin(), cal.end()));
        cal_ = cal;
        develop->opened = OpenBytes(develop->file);
        EXPECT_EQ(develop->opened.status, 0u);
        if (develop->opened.image) Process(*develop->opened.image);
        return develop;
    }

    // The calibration folder of the image: a 260-character path.
    void Process(SdkImageBase& image)
    {
        char path[DC_PATH_SIZE] = {};
        std::snprintf(path, sizeof path, "%s", folder_.Path().c_str());
        ASSERT_EQ(sdk_status::kOk, image.SetProcessingDirectory(path));
    }

    // Sets the output the way the image calls do.
    static void Choose(SdkImageBase& image, int32_t type, int32_t rotation, uint16_t subSample, uint8_t pad)
    {
        ASSERT_EQ(image.SetImageType(type, 0), 0);
        ASSERT_EQ(image.SetRotateType(static_cast<float>(rotation)), 0);
        ASSERT_EQ(image.SetSubSample(subSample), 0);
        ASSERT_EQ(image.SetImagePadBytes(pad), 0);
    }

    refmodels::DevelopResult Model(Develop& develop, int32_t type, int32_t rotation, uint16_t subSample, uint8_t pad,
                                   uint32_t buffer)
    {
        family0::Render render;
        render.type = type;
        render.subSample = subSample;
        render.pad = pad;
        return refmodels::RefDevelopBase(family0::Raster(develop.file, develop.builder),
                                         family0::Params(develop.builder, render, cal_), buffer, rotation);
    }

    // Bytes of `rows` output rows of the current render.
    static uint32_t RowsOfOutput(SdkImageBase& image, uint32_t rows)
    {
        SdkImageDescriptor info{};
        image.GetImageInfo(&info);
        SdkOutputGeometry geometry = info.geometry;
        EXPECT_EQ(sdk_status::kOk, image.UpdateDescriptorGeometry(&geometry));
        return rows * (geometry.outputBytes / std::max<uint32_t>(geometry.outputHeight, 1));
    }

    ScratchFolder folder_;
    Bytes cal_;
};

// ---- strip planning ------------------------------------------------------------------------

TEST(StripPlanning, BuffersWindowsAndRotations)
{
    struct Case {
        int32_t rotation;
        uint16_t subSample;
        int32_t type;
        int32_t bufferRows;  // output rows (0 and 180) or output columns (90 and 270) that fit
        int32_t windowWidth, windowHeight;
        SdkStatus status;
        int32_t stripRows, stripColumns, count, lastRows, lastColumns, rowMargin, columnMargin;
        // clang-format off
    } cases[] = {
        {0, 1, 4, 48, 64, 100, sdk_status::kOk, 46, 64, 3, 8, 64, 4, 4},
        {180, 1, 4, 48, 64, 100, sdk_status::kOk, 46, 64, 3, 8, 64, 4, 4},
        {0, 1, 4, 5, 64, 100, sdk_status::kTooFewSamples, 0, 0, 0, 0, 0, 0, 0},
        {0, 1, 4, 10, 64, 100, sdk_status::kOk, 10, 64, 10, 10, 64, 4, 4},
        {0, 2, 4, 1, 64, 100, sdk_status::kOk, 2, 64, 50, 2, 64, 4, 0},
        {0, 1, 0, 1000, 64, 100, sdk_status::kOk, 1000, 64, 1, 100, 64, 0, 0},
        {90, 1, 4, 10, 64, 100, sdk_status::kOk, 100, 8, 8, 100, 8, 4, 4},
        {270, 2, 6, 3, 64, 100, sdk_status::kOk, 100, 6, 11, 100, 4, 4, 0},
        {45, 1, 4, 48, 64, 100, sdk_status::kBadRotation, 0, 0, 0, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SdkImagePipeline pipeline;
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::MosaicData>(1));
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::SubSample>(c.subSample));
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::OutputType>(c.type));
        int32_t bytes = 0, channels = 0;
        ASSERT_EQ(sdk_status::kOk, pipeline.GetOutputFormat(c.type, bytes, channels));
        const bool upright = c.rotation == 0 || c.rotation == 180;
        const int32_t across = (upright ? c.windowWidth : c.windowHeight) / c.subSample;
        const uint32_t buffer = static_cast<uint32_t>(c.bufferRows * (across * bytes * channels + 2));
        StripPlan plan;
        ASSERT_EQ(pipeline.PlanStrips(buffer, 6, 6, c.windowWidth, c.windowHeight, plan, c.rotation, 2, c.type),
                  c.status)
            << "rotation " << c.rotation << " buffer rows " << c.bufferRows;
        if (c.status != 0) continue;
        EXPECT_EQ(plan.stripRows, c.stripRows);
        EXPECT_EQ(plan.stripColumns, c.stripColumns);
        EXPECT_EQ(plan.stripCount, c.count);
        EXPECT_EQ(plan.lastStripRows, c.lastRows) << c.rotation;
        EXPECT_EQ(plan.lastStripColumns, c.lastColumns) << c.rotation;
        EXPECT_EQ(plan.rowMargin, c.rowMargin);
        EXPECT_EQ(plan.columnMargin, c.columnMargin);
    }
}

TEST(StripPlanning, SourceRectanglesRunBackwardsForOneEightyAndTwoSeventy)
{
    SdkImagePipeline pipeline;
    StripPlan plan{4, 4, 46, 64, 3, 8, 64};
    const RegionClip clip;
    StripRect rect;
    ASSERT_EQ(pipeline.GetStripSourceRect(0, plan, 6, 6, 64, 100, rect, 0, clip), 0u);
    EXPECT_EQ((std::array<int16_t, 4>{rect.x, rect.y, rect.width, rect.height}),
              (std::array<int16_t, 4>{2, 2, 72, 54}));
    ASSERT_EQ(pipeline.GetStripSourceRect(0, plan, 6, 6, 64, 100, rect, 180, clip), 0u);
    EXPECT_EQ((std::array<int16_t, 4>{rect.x, rect.y, rect.width, rect.height}),
              (std::array<int16_t, 4>{2, 94, 72, 16}))
        << "the last strip comes first";
    RegionClip overlap;
    overlap.overlapRows = 2;
    ASSERT_EQ(pipeline.GetStripSourceRect(1, plan, 6, 6, 64, 100, rect, 0, overlap), 0u);
    EXPECT_EQ(rect.y, 6 + 46 - 2 - 4);
    EXPECT_EQ(rect.height, 46 + 12);

    StripPlan columns{4, 4, 100, 10, 7, 100, 4};
    ASSERT_EQ(pipeline.GetStripSourceRect(0, columns, 6, 6, 64, 100, rect, 270, clip), 0u);
    EXPECT_EQ((std::array<int16_t, 4>{rect.x, rect.y, rect.width, rect.height}),
              (std::array<int16_t, 4>{62, 2, 12, 108}));
    EXPECT_EQ(pipeline.GetStripSourceRect(0, columns, 6, 6, 64, 100, rect, 45, clip), 0x4308u);
    StripPlan huge{4, 4, 40000, 64, 1, 40000, 64};
    EXPECT_EQ(pipeline.GetStripSourceRect(0, huge, 6, 6, 64, 40000, rect, 0, clip), 0x6F04u)
        << "a rectangle its 16-bit fields cannot hold";
}

TEST(StripPlanning, FittingStripSizes)
{
    struct Case {
        int32_t subSample, size, total;
        SdkStatus status;
        int32_t fitted;
    } cases[] = {{1, 48, 100, sdk_status::kOk, 46},
                 {1, 6, 96, sdk_status::kOk, 6},
                 {1, 4, 100, sdk_status::kTooFewSamples, 4},
                 {1, 50, 100, sdk_status::kOk, 50},
                 {1, 8, 10, sdk_status::kTooFewSamples, 4},
                 {2, 1, 100, sdk_status::kTooFewSamples, 1},
                 {4, 6, 100, sdk_status::kOk, 4},
                 {6, 10, 60, sdk_status::kOk, 6}};
    SdkImagePipeline pipeline;
    for (const Case& c : cases) {
        int32_t size = c.size;
        EXPECT_EQ(pipeline.FitStripSize(c.subSample, size, c.total), c.status) << c.size << " of " << c.total;
        if (c.status == 0) {
            EXPECT_EQ(size, c.fitted);
        }
    }
}

// ---- modes and types ------------------------------------------------------------------------

TEST(StageModeTable, ByTypeDataAndProfile)
{
    struct Case {
        int32_t type;
        int32_t mosaic;
        int32_t recordMode;
        int32_t colorPath;
        SdkStatus status;
        StageModes modes;
        // clang-format off
    } cases[] = {
        {0, 1, 1, 0, sdk_status::kOk, {0, 1, 1, 2, 0, 2}}, {0, 0, 1, 0, sdk_status::kOk, {1, 1, 1, 2, 0, 2}},
        {4, 1, 1, 0, sdk_status::kOk, {0, 0, 0, 0, 0, 2}}, {4, 1, 1, 1, sdk_status::kOk, {0, 0, 0, 3, 0, 2}},
        {6, 1, 2, 0, sdk_status::kOk, {0, 0, 1, 4, 0, 0}}, {2, 0, 1, 0, sdk_status::kOk, {1, 0, 0, 1, 0, 0}},
        {13, 1, 1, 0, sdk_status::kOk, {0, 0, 1, 2, 0, 0}},
        {13, 1, 3, 0, sdk_status::kColorModeForOutputType, {0, 0, 1, 2, 0, 0}},
        {15, 1, 1, 0, sdk_status::kBadOutputType, {0, 0, 0, 2, 0, 0}},
        {1, 1, 1, 0, sdk_status::kBadOutputType, {0, 0, 0, 2, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SdkImagePipeline pipeline;
        ImageColourRecord record;
        record.front.mode = c.recordMode;
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::ColorRecord>(&record));
        StageModes modes;
        EXPECT_EQ(pipeline.ChooseStageModes(c.type, c.mosaic, modes, 1, c.colorPath), c.status) << "type " << c.type;
        EXPECT_EQ(modes.unpack, c.modes.unpack) << c.type;
        EXPECT_EQ(modes.passThrough, c.modes.passThrough) << c.type;
        EXPECT_EQ(modes.interpolation, c.modes.interpolation) << c.type;
        EXPECT_EQ(modes.colour, c.modes.colour) << c.type;
        EXPECT_EQ(modes.tone, c.modes.tone) << c.type;
        EXPECT_EQ(pipeline.Get<PipelineParam::ColorPath>(), c.colorPath);
    }
    SdkImagePipeline pipeline;
    StageModes modes;
    ASSERT_EQ(sdk_status::kOk, pipeline.ChooseStageModes(4, 1, modes, 2, 0));
    EXPECT_EQ(modes.subSampled, 1);
}

TEST(StageModeTable, WrittenTypesFollowTheProfilesTarget)
{
    struct Case {
        int32_t mode;
        int32_t channels;
        uint32_t space;
        int32_t type;
        int32_t written;
        // clang-format off
    } cases[] = {{1, 4, 0, 4, 4},           {2, 4, 0, 4, 17},          {2, 4, 0, 9, 17},         {2, 4, 0, 7, 18},
                 {2, 4, 0, 2, 2},           {3, 3, 0x4C616220, 4, 19}, {4, 3, 0x4C757620, 10, 20}, {4, 3, 0x4C616220, 5, 5},
                 {2, 3, 0x73524742, 6, 6}};
    // clang-format on
    for (const Case& c : cases) {
        SdkImagePipeline pipeline;
        ImageColourRecord record;
        record.front.mode = c.mode;
        record.channels = c.channels;
        record.targetSpace = c.space;
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::ColorRecord>(&record));
        EXPECT_EQ(pipeline.AdjustOutputType(c.type), c.written) << c.mode << " " << c.type;
    }
    SdkImagePipeline bare;
    EXPECT_EQ(bare.AdjustOutputType(4), 4) << "no colour record";
}

TEST(StageModeTable, ToneTablesAreRampsOfTheLargestSample)
{
    SdkImagePipeline pipeline;
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::MaxSampleValue>(uint16_t{4095}));
    SdkLut lut;
    ASSERT_EQ(pipeline.PrepareToneTable(lut, 0), 0u);
    EXPECT_EQ(lut.Table().size(), 4096u);
    EXPECT_EQ(std::vector<uint16_t>(lut.Table().begin(), lut.Table().end()), refmodels::RefRamp(4096, 0xFFFF, 1.0));
    SdkLut off;
    ASSERT_EQ(pipeline.PrepareToneTable(off, 2), 0u);
    EXPECT_EQ(off.Mode(), 2);
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::MaxSampleValue>(uint16_t{0}));
    ASSERT_EQ(pipeline.PrepareToneTable(lut, 0), 0u);
    EXPECT_EQ(lut.Table()[0], 0) << "a one-entry ramp";
    ScopedStageAllocFailure failure(1);
    EXPECT_EQ(pipeline.PrepareToneTable(lut, 0), 0x6F01u);
}

// ---- raster -----------------------------------------------------------------------------------

TEST_F(PipelineBase, RastersLoadInChunksAndACallersBufferIsNeverFreed)
{
    auto develop = OpenDevelop(512, 300);
    SdkImagePipeline& pipeline = develop->Pipeline();
    const uint64_t total =
        pipeline.Get<PipelineParam::RasterLeadBytes>() + pipeline.Get<PipelineParam::RasterDataBytes>();
    int32_t done = -1;
    ASSERT_EQ(pipeline.LoadRawData(nullptr, 1, &done, 1), 0u);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(pipeline.LoadedBytes(), 65536u);
    EXPECT_TRUE(pipeline.RasterOwned());
    while (done == 0) ASSERT_EQ(pipeline.LoadRawData(nullptr, 1, &done, 1), 0u);
    EXPECT_EQ(pipeline.LoadedBytes(), total);
    EXPECT_EQ(std::memcmp(pipeline.Raster(), develop->file.data(), total), 0);
    pipeline.ReleaseRaster();
    EXPECT_EQ(pipeline.Raster(), nullptr);

    Bytes own(total + 16, 0x5A);
    ASSERT_EQ(develop->Image().LoadCache(own.data(), 0, &done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(pipeline.Raster(), own.data());
    EXPECT_FALSE(pipeline.RasterOwned());
    EXPECT_EQ(develop->Image().CleanupCache(), 0);
    EXPECT_EQ(own[total], 0x5A) << "nothing past the stored bytes";
    EXPECT_EQ(own[0], develop->file[0]) << "the caller's buffer outlives the release";
}

// Raw data far behind the header: the raster takes the data and the bytes just in front of it,
// not the file from its start, and the picture is the model's as for data right behind the header.
TEST_F(PipelineBase, ARasterHoldsTheDataAndTheBytesJustBeforeIt)
{
    const Bytes iptc = rawgen::IptcRecords(
        {{120, std::string(30000, 'a')}, {120, std::string(30000, 'b')}, {120, std::string(30000, 'c')}});
    auto develop = OpenDevelop(72, 48, true, 1, CalFileBuilder().Random(9, 90, 170).Build(), iptc);
    SdkImagePipeline& pipeline = develop->Pipeline();
    const uint64_t lead = pipeline.Get<PipelineParam::RasterLeadBytes>();
    ASSERT_GT(lead, 90000u);
    Choose(develop->Image(), 4, 0, 1, 0);
    const uint32_t buffer = RowsOfOutput(develop->Image(), 6);
    StripSink sink(buffer);
    SdkImageBuffer record = sink.Record();
    ASSERT_EQ(develop->Image().GetImage(&record, nullptr), 0);
    EXPECT_EQ(sink.Joined(), Model(*develop, 4, 0, 1, 0, buffer).image);

    const uint64_t tail = SdkImagePipeline::kLeadTailBytes;
    EXPECT_EQ(pipeline.RasterOrigin(), lead - tail);
    EXPECT_EQ(pipeline.RasterCapacity(), tail + 72 * 48);
    ASSERT_EQ(pipeline.LoadedBytes(), tail + 72 * 48);
    EXPECT_EQ(std::memcmp(pipeline.Raster(), develop->file.data() + lead - tail, tail + 72 * 48), 0);
    // A strip's margin left of the first row still takes the bytes just before the data.
    RegionClip clip;
    Bytes out(8);
    ASSERT_EQ(sdk_status::kOk, pipeline.CopyRegion(-4, 0, 8, 1, out.data(), 1, 1, static_cast<uint32_t>(lead), clip));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4),
              Bytes(develop->file.begin() + lead - 4, develop->file.begin() + lead));
}

// What a file claims of its raw data is checked against the file before memory is taken for it:
// no raster afterwards, and a caller's buffer keeps its bytes.
TEST_F(PipelineBase, StoredBytesAreCheckedBeforeTheRasterIsTaken)
{
    auto develop = OpenDevelop(64, 48);
    SdkImagePipeline& pipeline = develop->Pipeline();
    const uint32_t lead = pipeline.Get<PipelineParam::RasterLeadBytes>();
    struct Case {
        const char* name;
        uint32_t lead;
        uint32_t data;
        SdkStatus status;
    };
    const Case cases[] = {
        {"data just below 1 GiB into a small file", 0x3FFC0000u, 64 * 48, sdk_status::kFileCorrupt},
        {"a count past the file's end", lead, 0xFFFFFF00u, sdk_status::kFileCorrupt},
        {"the data ending one byte past the file", lead + 1, 64 * 48, sdk_status::kFileCorrupt},
        {"a byte fewer than the frame's pixels", lead, 64 * 48 - 1, sdk_status::kRasterIncomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::RasterLeadBytes>(c.lead));
        ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::RasterDataBytes>(c.data));
        int32_t done = -1;
        EXPECT_EQ(pipeline.LoadRawData(nullptr, 0, &done, 1), c.status);
        EXPECT_EQ(pipeline.Raster(), nullptr);
        EXPECT_EQ(done, 0);
        Bytes own(4096, 0x5A);
        EXPECT_EQ(pipeline.LoadRawData(own.data(), 1, &done, 1), c.status);
        EXPECT_EQ(pipeline.Raster(), nullptr);
        EXPECT_EQ(own, Bytes(4096, 0x5A));
    }
    // A click reads its rows from the file only once they are known to lie in it.
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::RasterLeadBytes>(0x3FFC0000u));
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::RasterDataBytes>(64 * 48));
    const SdkRect16 rect{10, 8, 12, 6};
    uint16_t values[3] = {};
    EXPECT_EQ(develop->Image().CalculateWhiteBalance(&rect, values), 0x6002);
}

TEST_F(PipelineBase, AFailedReadLeavesNoRaster)
{
    RawFileBuilder builder = Family0(64, 48, true);
    Bytes file = builder.Build();
    FakeSdkSource& source = Source();
    const int32_t entry = source.AddEntry("IMG_0001.TIF", file);
    rawiotest::Opened opened = Open(source, entry);
    ASSERT_EQ(opened.status, 0u);
    source.FailReadAt(entry, static_cast<uint32_t>(file.size() - 10), 0x5F05);
    int32_t done = 0;
    EXPECT_EQ(opened.image->Pipeline()->LoadRawData(nullptr, 0, &done, 1), 0x5F05u);
    EXPECT_EQ(opened.image->Pipeline()->Raster(), nullptr);
    EXPECT_EQ(done, 0);
}

TEST_F(PipelineBase, RegionsCutRowsOutsideTheRasterAndReadNothingUnloaded)
{
    auto develop = OpenDevelop(64, 48);
    SdkImagePipeline& pipeline = develop->Pipeline();
    RegionClip clip;
    Bytes out(10 * 8, 0xEE);
    ASSERT_EQ(sdk_status::kOk, pipeline.CopyRegion(0, 0, 10, 8, out.data(), 1, 1, 0, clip));
    EXPECT_EQ(out, Bytes(80, 0xEE)) << "no raster, nothing copied";
    int32_t done = 0;
    ASSERT_EQ(pipeline.LoadRawData(nullptr, 0, &done, 1), 0u);
    const uint32_t lead = pipeline.Get<PipelineParam::RasterLeadBytes>();
    ASSERT_EQ(sdk_status::kOk, pipeline.CopyRegion(-4, -3, 10, 8, out.data(), 1, 1, lead, clip));
    EXPECT_EQ(clip.top, 3);
    EXPECT_EQ(clip.bottom, 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 30), Bytes(30, 0)) << "cut rows are zero";
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(out[static_cast<size_t>(30 + c)], develop->file[lead - 4 + c])
            << "the left margin wraps into the lead";
    ASSERT_EQ(sdk_status::kOk, pipeline.CopyRegion(60, 44, 10, 8, out.data(), 1, 1, lead, clip));
    EXPECT_EQ(clip.bottom, 4);
    EXPECT_EQ(out[3 * 10 + 9], 0) << "past the last stored byte reads 0";
    std::vector<uint16_t> wide(4 * 2, 0xEEEE);
    ASSERT_EQ(sdk_status::kOk,
              pipeline.CopyRegion(0, 0, 4, 2, reinterpret_cast<uint8_t*>(wide.data()), 1, 2, lead, clip));
    EXPECT_EQ(wide[5], develop->file[lead + 64 + 1]) << "mode 2 widens to 16 bits";
}

// ---- renders ---------------------------------------------------------------------------------

TEST_F(PipelineBase, RendersMatchTheModelOnEveryThreadCount)
{
    auto develop = OpenDevelop(72, 48);
    struct Case {
        int32_t type, rotation;
        uint16_t subSample;
        uint8_t pad;
    } cases[] = {{2, 0, 1, 0},   {3, 90, 1, 0},   {4, 0, 1, 0}, {6, 90, 1, 1},
                 {8, 180, 2, 3}, {14, 270, 1, 0}, {0, 0, 2, 0}, {2, 90, 1, 0}};
    for (const Case& c : cases) {
        Choose(develop->Image(), c.type, c.rotation, c.subSample, c.pad);
        const uint32_t buffer = RowsOfOutput(develop->Image(), 6);
        const refmodels::DevelopResult expected = Model(*develop, c.type, c.rotation, c.subSample, c.pad, buffer);
        ASSERT_EQ(expected.status, 0u);
        for (uint32_t threads : {1u, 2u, 3u, 8u}) {
            Platform::WorkerPool pool(threads);
            develop->Pipeline().SetExecution({&pool, nullptr});
            StripSink sink(buffer);
            SdkImageBuffer record = sink.Record();
            ASSERT_EQ(develop->Image().GetImage(&record, nullptr), 0) << c.type;
            EXPECT_EQ(sink.StripBytes(), expected.stripBytes) << "type " << c.type << " rotation " << c.rotation;
            EXPECT_EQ(sink.Joined(), expected.image)
                << "type " << c.type << " rotation " << c.rotation << " x" << threads;
        }
        develop->Pipeline().SetExecution({});
    }
}

TEST_F(PipelineBase, MonochromeFilesRenderGreyOnly)
{
    auto develop = OpenDevelop(72, 48, false);
    for (int32_t type : {2, 3}) {
        for (uint16_t subSample : {1, 2}) {
            Choose(develop->Image(), type, 0, subSample, 1);
            StripSink sink(1 << 20);
            SdkImageBuffer record = sink.Record();
            ASSERT_EQ(develop->Image().GetImage(&record, nullptr), 0);
            const refmodels::DevelopResult expected = Model(*develop, type, 0, subSample, 1, 1 << 20);
            EXPECT_EQ(sink.Joined(), expected.image) << type << " " << subSample;
        }
    }
}

TEST_F(PipelineBase, OneStripReportsSixStepsAndSeveralOneEach)
{
    auto develop = OpenDevelop(72, 48);
    Choose(develop->Image(), 4, 0, 1, 0);
    ProgressProbe single;
    DCProgressRecord progress = single.Record();
    StripSink whole(1 << 20);
    SdkImageBuffer record = whole.Record();
    ASSERT_EQ(develop->Image().GetImage(&record, &progress), 0);
    ASSERT_EQ(single.Steps(), 6u);
    EXPECT_EQ(single.Reports()[0].state, 0);
    EXPECT_EQ(single.Reports()[1].state, 1);
    EXPECT_EQ(single.Reports()[6].state, 2);
    EXPECT_EQ(single.Reports()[6].percent, 100);

    ProgressProbe several;
    progress = several.Record();
    StripSink strips(RowsOfOutput(develop->Image(), 6));
    record = strips.Record();
    ASSERT_EQ(develop->Image().GetImage(&record, &progress), 0);
    EXPECT_EQ(several.Steps(), strips.Deliveries().size());
    EXPECT_EQ(strips.Deliveries().size(), 6u) << "36 rows in strips of 6";
}

TEST_F(PipelineBase, AStopRequestEndsTheRenderBeforeItsStrip)
{
    auto develop = OpenDevelop(72, 48);
    Choose(develop->Image(), 4, 0, 1, 0);
    for (int32_t stopAt : {0, 1, 3}) {
        ProgressProbe probe;
        probe.StopAt(stopAt);
        DCProgressRecord progress = probe.Record();
        StripSink sink(RowsOfOutput(develop->Image(), 6));
        SdkImageBuffer record = sink.Record();
        EXPECT_EQ(develop->Image().GetImage(&record, &progress), 0x4205) << stopAt;
        EXPECT_EQ(sink.Deliveries().size(), static_cast<size_t>(std::max(stopAt - 1, 0))) << stopAt;
    }
    ProgressProbe probe;
    probe.StopAt(4);
    DCProgressRecord progress = probe.Record();
    StripSink whole(1 << 20);
    SdkImageBuffer record = whole.Record();
    EXPECT_EQ(develop->Image().GetImage(&record, &progress), 0x4205) << "a stop inside a one-strip render";
    EXPECT_TRUE(whole.Deliveries().empty());
    EXPECT_EQ(develop->Pipeline().Raster() != nullptr, true) << "a stopped render keeps the raster";
}

TEST_F(PipelineBase, StripCallbacksChooseTheNextBuffer)
{
    auto develop = OpenDevelop(72, 48);
    Choose(develop->Image(), 6, 90, 1, 2);
    const uint32_t bytes = RowsOfOutput(develop->Image(), 6);
    const refmodels::DevelopResult expected = Model(*develop, 6, 90, 1, 2, bytes);
    StripSink fresh(bytes, 0xAA, true);
    SdkImageBuffer record = fresh.Record();
    ASSERT_EQ(develop->Image().GetImage(&record, nullptr), 0);
    EXPECT_EQ(fresh.Joined(), expected.image);
    EXPECT_NE(fresh.Deliveries()[0].buffer, fresh.Deliveries()[1].buffer);

    StripSink stopping(bytes);
    stopping.NullAfter(1);
    record = stopping.Record();
    EXPECT_EQ(develop->Image().GetImage(&record, nullptr), 0x410D);
    EXPECT_EQ(stopping.Deliveries().size(), 1u);

    StripSink last(1 << 20);
    last.NullAfter(1);
    record = last.Record();
    EXPECT_EQ(develop->Image().GetImage(&record, nullptr), 0) << "no buffer is needed after the last strip";

    // Without a callback every strip goes to the same buffer; the last one stays.
    StripSink noCallback(bytes);
    record = noCallback.Record();
    record.strip = nullptr;
    ASSERT_EQ(develop->Image().GetImage(&record, nullptr), 0);
    const size_t lastBytes = expected.stripBytes.back();
    EXPECT_EQ(
        Bytes(noCallback.FirstBuffer().begin(), noCallback.FirstBuffer().begin() + static_cast<ptrdiff_t>(lastBytes)),
        Bytes(expected.image.end() - static_cast<ptrdiff_t>(lastBytes), expected.image.end()));
}

TEST_F(PipelineBase, RendersThatCannotGoOnSayWhy)
{
    auto develop = OpenDevelop(72, 48);
    Choose(develop->Image(), 4, 0, 1, 0);
    StripSink small(RowsOfOutput(develop->Image(), 5));
    SdkImageBuffer record = small.Record();
    EXPECT_EQ(develop->Image().GetImage(&record, nullptr), 0x6F04) << "a buffer for five rows";
    EXPECT_EQ(develop->Image().GetImage(nullptr, nullptr), 0x410D);

    // Every allocation of a render may fail: a status, never a crash, and the raster stays.
    StripSink sink(1 << 20);
    record = sink.Record();
    ASSERT_EQ(develop->Image().GetImage(&record, nullptr), 0);
    for (uint32_t k = 1; k <= 12; ++k) {
        ScopedStageAllocFailure failure(k);
        const SdkStatus status = develop->Image().GetImage(&record, nullptr);
        if (failure.Fired()) {
            // Strip buffers, the colour stage's matrices, the flat field's gain buffer.
            EXPECT_TRUE(status == 0x6F01 || status == 0x6225 || status == 0x6706)
                << "allocation " << k << ": " << status;
            EXPECT_NE(develop->Pipeline().Raster(), nullptr);
        } else {
            EXPECT_EQ(status, 0);
        }
    }
}

TEST_F(PipelineBase, AMissingCalibrationFileFailsTheRenderWithItsOpenStatus)
{
    auto develop = OpenDevelop(64, 48, true, 1, {});
    Choose(develop->Image(), 4, 0, 1, 0);
    StripSink sink(1 << 20);
    SdkImageBuffer record = sink.Record();
    EXPECT_EQ(develop->Image().GetImage(&record, nullptr), 2);
    EXPECT_TRUE(sink.Deliveries().empty());
}

TEST_F(PipelineBase, ASensorKindOutsideTheThreeHasNoStagesAndRendersNothing)
{
    SdkImagePipeline pipeline;
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::SensorKind>(3));
    std::vector<uint16_t> curve(256, 100);
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::CompandTable>(curve));
    EXPECT_EQ(pipeline.CreateStages(), 0x6F0Bu);
    StripSink sink(1 << 16);
    SdkImageBuffer record = sink.Record();
    EXPECT_EQ(pipeline.RenderImage(&record, nullptr), 0x6F0Bu);
    Bytes thumbnail(100);
    EXPECT_EQ(pipeline.RenderThumbnail(thumbnail.data()), 0x6F0Bu);
}

// ---- thumbnails and click balance ----------------------------------------------------------

TEST_F(PipelineBase, ThumbnailsAreSixteenthsOfTheSensorOnLineTwo)
{
    auto develop = OpenDevelop(128, 96);
    Choose(develop->Image(), 4, 90, 1, 1);
    Bytes out(8 * (6 * 3 + 1) + 8, 0xAA);
    ASSERT_EQ(develop->Image().GetThumbnail(out.data()), 0);
    EXPECT_EQ(out[6 * 3], 0xAA) << "pad byte of the first output row";
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xAA)) << "nothing past 8 rows of 6 pixels";
    EXPECT_NE(Bytes(out.begin(), out.begin() + 18), Bytes(18, 0xAA));

    auto grey = OpenDevelop(128, 96, false);
    Choose(grey->Image(), 2, 0, 1, 0);
    Bytes plane(8 * 6, 0xAA);
    ASSERT_EQ(grey->Image().GetThumbnail(plane.data()), 0);
    EXPECT_EQ(grey->Image().SetImageType(4, 0), 0x4113) << "monochrome images give grey only";
    ASSERT_EQ(sdk_status::kOk, grey->Pipeline().Set<PipelineParam::OutputType>(4));
    EXPECT_EQ(grey->Pipeline().RenderThumbnail(plane.data()), 0x4113u);
}

TEST_F(PipelineBase, ClickBalanceMeansTheCorrectedMosaicAndRefusesSaturation)
{
    auto develop = OpenDevelop(64, 48);
    SdkImagePipeline& pipeline = develop->Pipeline();
    const SdkRect16 rect{10, 8, 12, 6};
    uint16_t values[3] = {};
    ASSERT_EQ(develop->Image().CalculateWhiteBalance(&rect, values), 0);

    // The model: the rectangle's rows unpacked with unit balance, flat-field corrected, averaged.
    const uint32_t lead = pipeline.Get<PipelineParam::RasterLeadBytes>();
    std::array<uint16_t, 256> curve{};
    for (int code = 0; code < 256; ++code)
        curve[static_cast<size_t>(code)] = rawgen::Family0CurveValue(static_cast<uint8_t>(code));
    const refmodels::DriftTables tables = refmodels::RefBalanceTables(curve, 0, 48, {240, 240, 240});
    const Bytes codes(develop->file.begin() + lead + 8 * 64, develop->file.begin() + lead + 14 * 64);
    refmodels::Plane samples = refmodels::RefUnpackRows(tables, codes, 64, 8, 6, true);
    refmodels::RefFlatFieldRows({cal_, 4095}, samples, 64, 0, 8, 6, true);
    const std::array<double, 3> means = refmodels::RefMeanCfaRect(samples, 64, 6, 10, 12);
    EXPECT_EQ(values[0], static_cast<uint16_t>(means[0]));
    EXPECT_EQ(values[1], static_cast<uint16_t>(means[1]));
    EXPECT_EQ(values[2], static_cast<uint16_t>(means[2]));

    develop->file[lead + 9 * 64 + 15] = 255;
    FakeSdkSource& source = Source();
    const int32_t entry = source.AddEntry("IMG_0002.TIF", develop->file);
    rawiotest::Opened saturated = Open(source, entry);
    ASSERT_EQ(saturated.status, 0u);
    Process(*saturated.image);
    EXPECT_EQ(saturated.image->CalculateWhiteBalance(&rect, values), 0x6F05);
    const SdkRect16 outside{60, 40, 8, 10};
    EXPECT_EQ(saturated.image->CalculateWhiteBalance(&outside, values), 0x6F08);
}

}  // namespace
