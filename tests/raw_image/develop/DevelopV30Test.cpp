// Version-3 raw files developed through libtethrixsdk.so as a client does it, byte for byte
// against the V30 reference develop with parameters built from the generator's options: the
// three families, both byte orders, plain and lossless, 3.0 and 3.5, a monochrome model and the
// built-in chroma settings; output types, rotations, sub-sampling, pad bytes and buffer sizes;
// exposure, presets and explicit balance; the saved settings' exposure (applied once), noise
// level and sharpening; preset 5's exposure; the file's own curves and chroma weight with
// exposures, raw output included; the models' own noise tables; the file's defect-limit table and the level limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/SavedSettingsBuilder.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V30Develop.h"
#include "tests/support/raw_image/V30SceneFile.h"

namespace {

using rawgen::ByteOrder;
using rawgen::RawFileBuilder;
using rawgen::RawFileOptions;
using Bytes = std::vector<uint8_t>;

// The small scene file with varied dark columns and gains, and the paired column's first entry of
// level 2.
RawFileBuilder File(const std::string& model, bool lossless, ByteOrder order, uint32_t version,
                    const std::function<void(RawFileOptions&)>& change = nullptr)
{
    RawFileBuilder builder = V30SceneFile(model, lossless, order, version, 64, 48, 41);
    RawFileOptions& o = builder.Options();
    o.sceneSeed = 7;
    for (int32_t c = 0; c < 64; ++c)
        o.develop.darkColumns[static_cast<size_t>(c)] = static_cast<int16_t>(-(c * 7 % 13));
    for (size_t i = 0; i < o.develop.gains.size(); ++i) o.develop.gains[i] = static_cast<uint8_t>(124 + i * 5 % 17);
    o.v30.defects[1].level = 2;
    if (change) change(o);
    return builder;
}

class DevelopV30 : public FolderImageTest {
protected:
    void OpenFile(const RawFileBuilder& builder, const std::string& name)
    {
        if (image_.handle != 0) DCCloseImage(&image_);
        builder_ = builder;
        OpenBytes(name, builder_.Build());
    }

    void Choose(const v30::Render& render, int32_t rotation)
    {
        FolderImageTest::Choose(render.type, rotation, static_cast<uint16_t>(render.subSample),
                                static_cast<uint8_t>(render.pad));
    }

    // Renders into strips of `bytes` (fresh buffers) and compares with the model.
    void ExpectModel(const v30::Render& render, uint32_t bytes, int32_t rotation)
    {
        const refmodels::DevelopResult expected =
            refmodels::RefDevelopV30(v30::Raster(builder_), v30::Params(builder_, render), bytes, rotation);
        ASSERT_EQ(expected.status, 0u);
        StripSink sink(bytes, 0xAA, true);
        SdkImageBuffer record = sink.Record();
        ASSERT_EQ(DCGetImage(&image_, &record, nullptr), 0);
        EXPECT_EQ(sink.StripBytes(), expected.stripBytes);
        EXPECT_TRUE(sink.Joined() == expected.image) << "the model's bytes";
    }

    // Every type of the list over the rotations (all four for the first type), whole and
    // 12-row buffers, then sub-sampling 2.
    void ExpectTypes(const std::vector<int32_t>& types, v30::Render render)
    {
        for (int32_t type : types) {
            render.type = type;
            render.pad = type == types.front() ? 3 : 0;
            const bool first = type == types.front();
            for (int32_t rotation : first ? std::vector<int32_t>{0, 90, 180, 270} : std::vector<int32_t>{0, 270}) {
                Choose(render, rotation);
                for (uint32_t bytes : {image_.geometry.outputBytes, 12 * RowBytes()}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "type " << type << " rotation " << rotation << " bytes " << bytes);
                    ExpectModel(render, bytes, rotation);
                }
            }
        }
        render.type = types.front();
        render.pad = 0;
        render.subSample = 2;
        Choose(render, 0);
        SCOPED_TRACE("sub-sample 2");
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }

    void NoiseOn() { ASSERT_EQ(DCSetExtension(&image_, 23, 100, 0, 0, 0, 0), 0); }

    RawFileBuilder builder_ = RawFileBuilder::RawV30();
};

TEST_F(DevelopV30, FamiliesOrdersAndVersionsGiveTheModelsBytes)
{
    struct Case {
        const char* name;
        const char* model;
        bool lossless;
        ByteOrder order;
        uint32_t version;
        int32_t chromaTransform;
    };
    const Case cases[] = {
        {"family 3, 3.0, lossless MM", "TLXC1C", true, ByteOrder::MM, 0x03000000, 0},
        {"family 1, 3.5, plain II", "TLXB1C", false, ByteOrder::II, 0x03050000, 0},
        {"family 2, 3.5, plain MM", "TLXA2C", false, ByteOrder::MM, 0x03050000, 0},
        {"TLXC1X, built-in chroma settings 2", "TLXC1X", true, ByteOrder::II, 0x03000000, 2},
        {"TLXA1C, no built-in chroma settings or limit table", "TLXA1C", false, ByteOrder::MM, 0x03000000, 2},
        {"monochrome TLXC2M", "TLXC2M", false, ByteOrder::MM, 0x03000000, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        OpenFile(File(c.model, c.lossless, c.order, c.version,
                      [&](RawFileOptions& o) { o.v30.chromaTransform = c.chromaTransform; }),
                 "F000" + std::to_string(index) + ".TIF");
        NoiseOn();
        v30::Render render;
        render.noise = true;
        if (image_.colorFlag != 0)
            ExpectTypes({4, 12, 0}, render);
        else
            ExpectTypes({2, 16}, render);
    }
}

TEST_F(DevelopV30, ExposurePresetsAndExplicitBalance)
{
    OpenFile(File("TLXC1C", false, ByteOrder::MM, 0x03000000), "E0001.TIF");
    v30::Render render;
    render.type = 6;
    Choose(render, 0);
    {
        SCOPED_TRACE("filters off");
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
    ASSERT_EQ(SetExposure(1.0f), 0);
    render.exposure = 1.0;
    {
        SCOPED_TRACE("exposure +1");
        ExpectModel(render, image_.geometry.outputBytes, 0);
        ExpectModel(render, 10 * RowBytes(), 0);
    }
    struct Balance {
        int32_t preset;
        std::array<uint16_t, 3> values;  // all 0: the preset's
    };
    for (const Balance& b : {Balance{0, {1500, 2300, 1900}}, Balance{0, {}}, Balance{1, {}}, Balance{3, {}}}) {
        SCOPED_TRACE(::testing::Message() << "preset " << b.preset << " values " << b.values[0]);
        ASSERT_EQ(SetBalance(b.preset, b.values), 0);
        render.preset = b.preset;
        render.values = b.values;
        for (int32_t type : {6, 13}) {
            render.type = type;
            Choose(render, 0);
            ExpectModel(render, image_.geometry.outputBytes, 0);
        }
    }
}

TEST_F(DevelopV30, SavedSettingsAndSharpeningChoices)
{
    rawgen::SavedSettingsBuilder saved;
    saved.exposure = 5000;
    saved.noiseLevel = 100;
    saved.sharpenMode = 2;
    saved.sharpenLevel = 84;
    OpenFile(File("TLXC1C", true, ByteOrder::MM, 0x03000000,
                  [&](RawFileOptions& o) { o.develop.savedSettings = saved.Build(); }),
             "S0001.TIF");
    v30::Render render;
    render.exposure = 0.5;
    render.noise = true;
    render.sharpenLevel = 84;
    {
        SCOPED_TRACE("as saved: +0.5 EV, filters on, level 84");
        ExpectModel(render, image_.geometry.outputBytes, 0);
        ExpectModel(render, 10 * RowBytes(), 0);
    }
    // A later balance keeps the exposure that the opening applied.
    ASSERT_EQ(SetBalance(1), 0);
    render.preset = 1;
    {
        SCOPED_TRACE("preset 1 after the saved exposure");
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
    struct Sharpening {
        uint32_t mode;
        uint32_t selection;
        int32_t level;
    };
    for (const Sharpening& s : {Sharpening{1, 33, 33}, Sharpening{2, 60, 60}, Sharpening{0, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "sharpening " << s.mode << " " << s.selection);
        ASSERT_EQ(DCSetExtension(&image_, 22, s.mode, s.selection, 0, 0, 0), 0);
        render.sharpenLevel = s.level;
        ExpectModel(render, 10 * RowBytes(), 0);
    }
}

TEST_F(DevelopV30, PresetFiveTakesTheExposureOfTheAdjustmentBlock)
{
    OpenFile(File("TLXC1C", false, ByteOrder::II, 0x03000000, [](RawFileOptions& o) { o.v30.adjustment = true; }),
             "P0001.TIF");
    ASSERT_EQ(SetBalance(5), 0);
    v30::Render render;
    render.preset = 5;
    render.exposure = 1.0;  // (3311 - 3010) / 301
    for (int32_t type : {4, 12}) {
        SCOPED_TRACE(type);
        render.type = type;
        Choose(render, 0);
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
}

TEST_F(DevelopV30, FileCurvesChromaWeightAndExposureOfRawOutput)
{
    OpenFile(File("TLXC1C", true, ByteOrder::II, 0x03050000,
                  [](RawFileOptions& o) {
                      for (uint32_t i = 0; i < 4096; ++i) {
                          o.v30.curve.push_back(static_cast<uint16_t>(i * i / 4095 + i / 2));
                          o.v30.lookCurve.push_back(static_cast<uint16_t>(std::sqrt(i / 4095.0) * 4095.0));
                      }
                      o.v30.chromaScale = 40;
                  }),
             "C0001.TIF");
    NoiseOn();
    v30::Render render;
    render.noise = true;
    for (float exposure : {0.0f, 1.5f, -0.5f}) {
        ASSERT_EQ(SetExposure(exposure), 0);
        render.exposure = exposure;
        for (int32_t type : {4, 0}) {
            SCOPED_TRACE(::testing::Message() << "exposure " << exposure << " type " << type);
            render.type = type;
            Choose(render, 0);
            ExpectModel(render, image_.geometry.outputBytes, 0);
        }
    }
}

// A file whose noise revision is older than the model's, or that has no profile, takes the model's
// table; the ISO speeds choose its first or last entry.
TEST_F(DevelopV30, BuiltInNoiseTablesAtTheirEnds)
{
    struct Case {
        const char* name;
        const char* model;
        uint32_t noiseRevision;  // 0: the file's profile left out
        uint32_t exposureIndex;
    };
    const Case cases[] = {
        {"table 7, ISO 200 entry", "TLXC1C", 1, 100},   {"table 7, ISO 1600 entry", "TLXB1C", 1, 3200},
        {"table 8, ISO 80 entry", "TLXB2C", 2, 80},     {"table 9, ISO 400 entry", "TLXA2C", 9, 1600},
        {"table 4, ISO 1600 entry", "TLXC1X", 0, 6400},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        OpenFile(File(c.model, false, ByteOrder::MM, 0x03000000,
                      [&](RawFileOptions& o) {
                          o.develop.exposureIndex = c.exposureIndex;
                          if (c.noiseRevision != 0)
                              o.develop.noiseRevision = c.noiseRevision;
                          else
                              o.develop.noiseProfile.clear();
                      }),
                 "N000" + std::to_string(index) + ".TIF");
        NoiseOn();
        v30::Render render;
        render.noise = true;
        Choose(render, 0);
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
}

TEST_F(DevelopV30, DefectLimitsOfTheFileAndTheLevelLimit)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> limitTable;
        int16_t levelLimit;
    };
    // The file's table: ISO 80 and 160, the first with limits that correct nearly everywhere.
    const std::vector<uint16_t> table = {2, 0x8B, 0x8E, 4000, 4000, 4000, 4000, 4000, 10, 20, 30, 10, 5};
    const Case cases[] = {
        {"file's table, row of ISO 80", table, 3},
        {"built-in table, level limit 0 leaves the defects", {}, 0},
        {"built-in table, level limit 1 leaves column 41 and makes 42 single", {}, 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        OpenFile(File("TLXB1C", true, ByteOrder::II, 0x03000000,
                      [&](RawFileOptions& o) {
                          o.v30.limitTable = c.limitTable;
                          o.v30.defectLevelLimit = c.levelLimit;
                      }),
                 "D000" + std::to_string(index) + ".TIF");
        v30::Render render;
        Choose(render, 0);
        ExpectModel(render, image_.geometry.outputBytes, 0);
        ExpectModel(render, 8 * RowBytes(), 0);
    }
}

}  // namespace
