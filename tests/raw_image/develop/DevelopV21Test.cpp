// V21 raw files developed through libtethrixsdk.so as a client does it, byte for byte against the
// V21 reference develop: every output type, rotation, sub-sampling and buffer size of a file with
// dark tables, block gains and sharpening; families 1 and 3 in both byte orders, plain and
// lossless; monochrome models; exposure, noise filter and explicit white balance; progress and
// stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V21Develop.h"

namespace {

using rawgen::RawFileBuilder;
using rawgen::RawFileOptions;
using Bytes = std::vector<uint8_t>;

// A colour file of a seeded scene with dark rows and columns, gains in blocks of 8 x 8 and the
// file's own sharpening and flat threshold.
RawFileBuilder ColourFile(uint64_t seed, const std::function<void(RawFileOptions&)>& change = nullptr)
{
    RawFileBuilder builder = RawFileBuilder::RawV21();
    RawFileOptions& o = builder.Options();
    o.width = 72;
    o.height = 56;
    o.thumbnailWidth = 18;
    o.thumbnailHeight = 14;
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 24;
    o.sceneSeed = seed;
    rawgen::RawDevelopTags& d = o.develop;
    for (int32_t r = 0; r < 56; ++r) d.darkRows.push_back(static_cast<int16_t>(-20 - r / 8));
    for (int32_t c = 0; c < 72; ++c) d.darkColumns.push_back(static_cast<int16_t>(-(c * 7 % 11)));
    d.gainBlockWidth = d.gainBlockHeight = 8;
    for (int32_t i = 0; i < 3 * 63; ++i) d.gains.push_back(static_cast<uint8_t>(120 + i * 5 % 17));
    v21::SharpenedFileTags(d);
    if (change) change(o);
    return builder;
}

class DevelopV21 : public FolderImageTest {
protected:
    void OpenFile(const RawFileBuilder& builder, const std::string& name = "B0001.TIF")
    {
        if (image_.handle != 0) DCCloseImage(&image_);
        builder_ = builder;
        file_ = builder_.Build();
        OpenBytes(name, file_);
    }

    refmodels::DevelopResult Model(const v21::Render& render, uint32_t buffer, int32_t rotation) const
    {
        return refmodels::RefDevelopV21(v21::Raster(file_, builder_), v21::Params(builder_, render), buffer, rotation);
    }

    // Renders into strips of `bytes` and compares with the model.
    void ExpectModel(const v21::Render& render, uint32_t bytes, int32_t rotation)
    {
        const refmodels::DevelopResult expected = Model(render, bytes, rotation);
        StripSink sink(bytes);
        SdkImageBuffer record = sink.Record();
        ASSERT_EQ(DCGetImage(&image_, &record, nullptr), static_cast<int32_t>(expected.status));
        EXPECT_EQ(sink.StripBytes(), expected.stripBytes);
        EXPECT_TRUE(sink.Joined() == expected.image) << "the model's bytes";
    }

    RawFileBuilder builder_ = RawFileBuilder::RawV21();
    Bytes file_;
};

TEST_F(DevelopV21, EveryTypeRotationSubSampleAndBufferGivesTheModelsBytes)
{
    OpenFile(ColourFile(31));
    enum class Buffer { kOneStrip, kMebibyte, kSixRows };
    int renders = 0;
    for (int32_t type : {0, 2, 3, 4, 6, 8, 12, 14}) {
        for (uint16_t subSample : {1, 2}) {
            for (int32_t rotation : {0, 90, 180, 270}) {
                const uint8_t pad = type == 4 || type == 0 ? 3 : 0;
                Choose(type, rotation, subSample, pad);
                for (Buffer kind : {Buffer::kOneStrip, Buffer::kMebibyte, Buffer::kSixRows}) {
                    const uint32_t bytes = kind == Buffer::kOneStrip   ? image_.geometry.outputBytes
                                           : kind == Buffer::kMebibyte ? (1u << 20)
                                                                       : 6 * RowBytes();
                    SCOPED_TRACE(::testing::Message() << "type " << type << " sub-sample " << subSample << " rotation "
                                                      << rotation << " buffer " << bytes);
                    v21::Render render;
                    render.type = type;
                    render.subSample = subSample;
                    render.pad = pad;
                    ExpectModel(render, bytes, rotation);
                    ++renders;
                }
            }
        }
    }
    EXPECT_EQ(renders, 192);
}

TEST_F(DevelopV21, FamiliesByteOrdersAndStoredForms)
{
    struct Case {
        const char* model;
        rawgen::ByteOrder order;
        bool lossless;
    };
    const Case cases[] = {{"TLXB1C", rawgen::ByteOrder::MM, false},
                          {"TLXB1C", rawgen::ByteOrder::II, true},
                          {"TLXC1C", rawgen::ByteOrder::II, false},
                          {"TLXC1C", rawgen::ByteOrder::MM, true}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.model << (c.order == rawgen::ByteOrder::MM ? " MM" : " II")
                                          << (c.lossless ? " lossless" : " plain"));
        ++index;
        OpenFile(ColourFile(40 + index,
                            [&](RawFileOptions& o) {
                                o.model = c.model;
                                o.order = c.order;
                                o.lossless = c.lossless;
                            }),
                 "C000" + std::to_string(index) + ".TIF");
        for (int32_t rotation : {0, 90}) {
            Choose(4, rotation, 1, 0);
            v21::Render render;
            ExpectModel(render, image_.geometry.outputBytes, rotation);
            ExpectModel(render, 8 * RowBytes(), rotation);
        }
    }
}

// Without a gain table the gain stage only undoes the precision scale of 8 that the dark tables
// give; a file without them keeps its samples at scale 1, shifted and clipped, not divided by 8.
TEST_F(DevelopV21, WithoutAGainTableOnlyThePrecisionScaleIsUndone)
{
    struct Case {
        const char* name;
        bool darkTables;
    };
    int index = 0;
    for (const Case c : {Case{"dark tables, no gains", true}, Case{"neither dark tables nor gains", false}}) {
        SCOPED_TRACE(c.name);
        OpenFile(ColourFile(70 + index,
                            [&](RawFileOptions& o) {
                                o.develop.gains.clear();
                                o.develop.gainBlockWidth = o.develop.gainBlockHeight = 0;
                                if (!c.darkTables) o.develop.darkRows.clear(), o.develop.darkColumns.clear();
                            }),
                 "G000" + std::to_string(index) + ".TIF");
        ++index;
        Choose(4, 0, 1, 0);
        ExpectModel(v21::Render{}, image_.geometry.outputBytes, 0);
    }
}

TEST_F(DevelopV21, MonochromeModelsDevelopGrey)
{
    rawgen::NoiseProfileBuilder profile;
    profile.Add({0x8C, {6, 30, 6, 30, 6, 30}, 4095});
    std::vector<uint16_t> tone(4096);
    for (uint32_t i = 0; i < 4096; ++i) tone[i] = static_cast<uint16_t>(i);
    int index = 0;
    for (const char* model : {"TLXC2M", "TLXB2M"}) {
        SCOPED_TRACE(model);
        ++index;
        OpenFile(ColourFile(50 + index,
                            [&](RawFileOptions& o) {
                                o.model = model;
                                o.develop.noiseProfile = profile.ProfileBytes(o.order);
                                o.develop.defaultTone = tone;
                            }),
                 "M000" + std::to_string(index) + ".TIF");
        EXPECT_EQ(image_.colorFlag, 0);
        for (int32_t type : {2, 3}) {
            for (uint16_t subSample : {1, 2}) {
                Choose(type, 270, subSample, 1);
                v21::Render render;
                render.type = type;
                render.subSample = subSample;
                render.pad = 1;
                ExpectModel(render, 6 * RowBytes(), 270);
            }
        }
        // The grey ramp types need a brightness that only colour images give.
        Choose(15, 0, 1, 0);
        StripSink sink(image_.geometry.outputBytes);
        SdkImageBuffer record = sink.Record();
        EXPECT_EQ(DCGetImage(&image_, &record, nullptr), 0x6603);
        EXPECT_EQ(DCSetImageType(&image_, 4), DC_STATUS_BAD_OUTPUT_TYPE);
    }
}

TEST_F(DevelopV21, ExposureNoiseFilterAndExplicitBalance)
{
    OpenFile(ColourFile(61));
    Choose(6, 0, 1, 0);
    ASSERT_EQ(SetExposure(1.0f), 0);
    ASSERT_EQ(DCSetExtension(&image_, 23, 100, 0, 0, 0, 0), 0);
    v21::Render render;
    render.type = 6;
    render.exposure = 1.0;
    render.noise = true;
    {
        SCOPED_TRACE("one strip");
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
    {
        SCOPED_TRACE("ten rows");
        ExpectModel(render, 10 * RowBytes(), 0);
    }

    render.values = {1500, 2300, 1900};
    ASSERT_EQ(SetBalance(0, render.values), 0);
    render.preset = 0;
    {
        SCOPED_TRACE("explicit values");
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
    for (int32_t preset : {0, 1, 3}) {
        SCOPED_TRACE(preset);
        ASSERT_EQ(SetBalance(preset), 0);
        render.values = {};
        render.preset = preset;
        ExpectModel(render, image_.geometry.outputBytes, 0);
    }
}

TEST_F(DevelopV21, ProgressAndStops)
{
    OpenFile(ColourFile(71));
    Choose(4, 0, 1, 0);
    // One strip: the ten parts of the chain after the start report.
    {
        StripSink sink(image_.geometry.outputBytes);
        SdkImageBuffer record = sink.Record();
        ProgressProbe probe;
        DCProgressRecord progress = probe.Record();
        ASSERT_EQ(DCGetImage(&image_, &record, &progress), 0);
        EXPECT_EQ(probe.Steps(), 10u);
        EXPECT_EQ(probe.Reports().back().percent, 100);
    }
    // Several strips: a stop at step k keeps the k - 1 strips before it.
    const uint32_t bytes = 6 * RowBytes();
    const refmodels::DevelopResult expected = Model(v21::Render{}, bytes, 0);
    ASSERT_EQ(expected.stripBytes.size(), 8u);
    for (int32_t k : {1, 3, 8}) {
        SCOPED_TRACE(k);
        StripSink sink(bytes);
        SdkImageBuffer record = sink.Record();
        ProgressProbe probe;
        probe.StopAt(k);
        DCProgressRecord progress = probe.Record();
        EXPECT_EQ(DCGetImage(&image_, &record, &progress), 0x4205);
        ASSERT_EQ(sink.Strips().size(), static_cast<size_t>(k - 1));
        EXPECT_TRUE(sink.Joined() ==
                    Bytes(expected.image.begin(), expected.image.begin() + (k - 1) * expected.stripBytes[0]));
    }
}

}  // namespace
