// Generated version-3 files (3.0 and 3.5, the three families, plain and lossless, a monochrome
// model) develop as the V30 reference develop has them with the tables the opening handed the
// pipeline (linear table, 32-bit dark tables, gains, noise tables, defects, chroma settings, look
// curve and matrices), over buffers, rotations, sub-samples and types, windows at the raster's
// edge, and give the same bytes on pools of 1, 2, 3 and 8 threads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/raw_classes/SdkImageV30.h"
#include "raw_image/stages/ChromaSettings.h"
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/WorkerPools.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V30SceneFile.h"

using namespace TethrixSdk;

namespace {

using rawgen::ByteOrder;
using rawgen::RawFileBuilder;
using rawgen::RawFileOptions;

using testsupport::Pool;

template <class T>
std::vector<T> CopyOfTable(TableView<T> table)
{
    return std::vector<T>(table.begin(), table.end());
}

// The reference develop's parameters: what the opening handed the pipeline.
refmodels::V30Params FromPipeline(const PipelineParams& p)
{
    refmodels::V30Params r;
    r.mosaic = p.MosaicData != 0;
    r.linear = CopyOfTable(p.LinearTable);
    r.linearLimit = p.LinearLimit;
    r.rowOffsets = CopyOfTable(p.RowOffsetsWide);
    r.columnOffsets = CopyOfTable(p.ColumnOffsetsWide);
    r.precisionScale = p.PrecisionScale;
    r.gainBlockWidth = p.GainBlockWidth;
    r.gainBlockHeight = p.GainBlockHeight;
    r.gains = CopyOfTable(p.GainTable);
    r.noise = {CopyOfTable(p.NoiseParam1.First(p.NoiseLevel)), CopyOfTable(p.NoiseParam2.First(p.NoiseLevel)),
               CopyOfTable(p.NoiseParam3.First(p.NoiseLevel))};
    r.whiteBalance = {p.WhiteBalance[0], p.WhiteBalance[1], p.WhiteBalance[2]};
    r.balanceMax = p.BalanceTableMax;
    if (p.ThumbnailTableSelect == 0 && p.BalanceLinear == 0) r.neutralCurve = CopyOfTable(p.CompandTable);
    r.flatThreshold = p.MosaicFlatThreshold;
    r.sharpenAmount = p.SharpenAmount;
    r.sharpenPreset = p.SharpenPreset;
    r.coring = {p.SharpenParam2, p.SharpenParam3, p.SharpenParam4, p.SharpenParam5, p.SharpenParam6};
    const ChromaSettings* c = p.ChromaSettingsBlock;
    r.chroma = c != nullptr && c->FilterStrength >= 99 && c->SettingsSource != 0;
    r.chromaWeightScale = c != nullptr ? c->WeightScale : 0;
    r.chromaTransform = c != nullptr ? c->ChromaTransform : 0;
    const SdkColumnDefects* d = p.DefectList;
    if (d != nullptr && d->enabled != 0) {
        r.defectsEnabled = true;
        r.defectLevelLimit = d->levelLimit;
        r.defectLimits = {d->limits[0], d->limits[1], d->limits[2], d->limits[3], d->limits[4]};
        for (int16_t k = 0; k < d->count; ++k)
            r.defects.push_back({d->entries[k].kind, d->entries[k].level, d->entries[k].column});
    }
    r.colourA = p.ColorBlockA;
    r.colourB = p.ColorBlockB;
    r.toneTable = CopyOfTable(p.ColorLimit);
    r.outputTable = CopyOfTable(p.ColorParamA);
    r.outputScale = p.OutputScale;
    r.developOption = p.DevelopOption;
    r.outputType = p.OutputType;
    r.subSample = p.SubSample;
    r.pad = p.PadBytes;
    r.windowX = p.OutputWindow.x, r.windowY = p.OutputWindow.y;
    r.windowWidth = p.OutputWindow.width, r.windowHeight = p.OutputWindow.height;
    return r;
}

RawFileBuilder File(const std::string& model, bool lossless, ByteOrder order, uint32_t version)
{
    return V30SceneFile(model, lossless, order, version, 96, 72, 51);
}

// The bytes of one output row, and of the whole output, of the image's current settings.
uint32_t RowBytes(const PipelineParams& p)
{
    static const uint32_t kPixelBytes[21] = {2, 0, 1, 2, 3, 4, 6, 8, 3, 4, 6, 8, 3, 6, 6, 1, 2, 4, 8, 3, 6};
    const bool upright = p.Rotation == 0.0f || p.Rotation == 180.0f;
    const uint32_t across = upright ? p.OutputWindow.width : p.OutputWindow.height;
    return across / p.SubSample * kPixelBytes[p.OutputType] + p.PadBytes;
}

uint32_t WholeBytes(const PipelineParams& p)
{
    const bool upright = p.Rotation == 0.0f || p.Rotation == 180.0f;
    return RowBytes(p) * ((upright ? p.OutputWindow.height : p.OutputWindow.width) / p.SubSample);
}

class V30Develop : public v21test::RawClassTest {
protected:
    // Renders through the image on a pool of `threads`; the strips one after the other.
    refmodels::DevelopResult Render(SdkImageBase& image, uint32_t bytes, uint32_t threads)
    {
        image.Pipeline()->SetExecution({&Pool(threads), nullptr});
        StripSink sink(bytes, 0xAA, true);
        SdkImageBuffer record = sink.Record();
        refmodels::DevelopResult result;
        result.status = static_cast<uint32_t>(ToCode(image.GetImage(&record, nullptr)));
        result.image = sink.Joined();
        result.stripBytes = sink.StripBytes();
        return result;
    }

    void ExpectModel(SdkImageBase& image, const refmodels::V21Raster& raster, uint32_t bytes, int32_t rotation)
    {
        const refmodels::DevelopResult got = Render(image, bytes, 2);
        ASSERT_EQ(got.status, 0u);
        const refmodels::DevelopResult expected =
            refmodels::RefDevelopV30(raster, FromPipeline(image.Pipeline()->Params()), bytes, rotation);
        ASSERT_EQ(expected.status, 0u);
        EXPECT_EQ(got.stripBytes, expected.stripBytes);
        EXPECT_TRUE(got.image == expected.image);
    }

    refmodels::V21Raster RasterOf() const
    {
        refmodels::V21Raster raster;
        raster.samples = builder_.RawSamples();
        raster.width = 96;
        raster.height = 72;
        return raster;
    }
};

TEST_F(V30Develop, FilesDevelopAsTheModelHasThem)
{
    struct Case {
        const char* name;
        std::string model;
        bool lossless;
        ByteOrder order;
        uint32_t version;
    };
    const Case cases[] = {
        {"family 3, 3.0, lossless", "TLXC1C", true, ByteOrder::MM, 0x03000000},
        {"family 1, 3.5, plain II", "TLXB1C", false, ByteOrder::II, 0x03050000},
        {"family 2, plain", "TLXA2C", false, ByteOrder::MM, 0x03000000},
        {"TLXC1X: built-in chroma settings 2", "TLXC1X", true, ByteOrder::II, 0x03000000},
        {"monochrome TLXC2M", "TLXC2M", false, ByteOrder::MM, 0x03000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = File(c.model, c.lossless, c.order, c.version);
        if (c.model == "TLXC1X") builder.Options().v30.chromaTransform = 2;
        const rawiotest::Opened opened = OpenV21(builder);
        ASSERT_EQ(opened.status, 0u);
        SdkImageBase& image = *opened.image;
        ASSERT_EQ(image.SetExtension(23, 100, 0, 0, 0, 0), 0) << "noise and chroma filters on";
        const refmodels::V21Raster raster = RasterOf();
        const bool colour = opened.descriptor.colorFlag != 0;
        for (int32_t type : colour ? std::vector<int32_t>{4, 12, 0} : std::vector<int32_t>{2, 16}) {
            ASSERT_EQ(image.SetImageType(type, 0), 0) << type;
            const bool first = type == 4 || type == 2;
            for (int32_t rotation : first ? std::vector<int32_t>{0, 90, 180, 270} : std::vector<int32_t>{0, 270}) {
                ASSERT_EQ(image.SetRotateType(static_cast<float>(rotation)), 0);
                const PipelineParams& p = image.Pipeline()->Params();
                for (uint32_t bytes : {WholeBytes(p), 20 * RowBytes(p)}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "type " << type << " rotation " << rotation << " bytes " << bytes);
                    ExpectModel(image, raster, bytes, rotation);
                }
            }
            ASSERT_EQ(image.SetRotateType(0.0f), 0);
        }
        ASSERT_EQ(image.SetImageType(colour ? 4 : 2, 0), 0);
        ASSERT_EQ(image.SetSubSample(2), 0);
        ExpectModel(image, raster, WholeBytes(image.Pipeline()->Params()), 0);
        ASSERT_EQ(image.SetSubSample(1), 0);
    }
}

TEST_F(V30Develop, WindowsAtTheRastersEdgeAndEveryPool)
{
    for (uint32_t edge : {0u, 2u}) {
        SCOPED_TRACE(::testing::Message() << "tag 1003 of " << edge);
        RawFileBuilder builder = File("TLXC1C", false, ByteOrder::MM, 0x03000000);
        builder.MutateTiff(v21test::MakerTag(1003, rawgen::kLong, {edge}));
        builder.MutateTiff(v21test::MakerTag(1004, rawgen::kLong, {edge}));
        const rawiotest::Opened opened = OpenV21(builder);
        ASSERT_EQ(opened.status, 0u);
        SdkImageBase& image = *opened.image;
        ASSERT_EQ(image.SetExtension(23, 100, 0, 0, 0, 0), 0);
        const refmodels::V21Raster raster = RasterOf();
        const PipelineParams& p = image.Pipeline()->Params();
        for (uint32_t bytes : {WholeBytes(p), 10 * RowBytes(p)}) {
            SCOPED_TRACE(bytes);
            ExpectModel(image, raster, bytes, 0);
            const refmodels::DevelopResult one = Render(image, bytes, 1);
            ASSERT_EQ(one.status, 0u);
            for (uint32_t threads : {2u, 3u, 8u}) {
                const refmodels::DevelopResult many = Render(image, bytes, threads);
                EXPECT_EQ(many.stripBytes, one.stripBytes) << threads;
                EXPECT_TRUE(many.image == one.image) << threads;
            }
        }
    }
}

}  // namespace
