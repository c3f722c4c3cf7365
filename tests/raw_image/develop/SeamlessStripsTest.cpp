// Every buffer size develops the same bytes: each image class, rendered through
// libtethrixsdk.so into strips of many heights (and, turned by 90 or 270 degrees, of many widths),
// gives exactly the bytes of one whole buffer. The files run every stage that reads its
// neighbours: the noise filter, column defects, interpolation, the chroma filter and sharpening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/raw_image/V21Develop.h"
#include "tests/support/raw_image/V30SceneFile.h"

namespace {

using rawgen::RawFileBuilder;
using rawgen::RawFileOptions;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

// A V21 file with its own noise profile, flat threshold (interpolator B) and sharpening.
RawFileBuilder V21File(const char* model)
{
    RawFileBuilder builder = RawFileBuilder::RawV21();
    RawFileOptions& o = builder.Options();
    o.model = model;
    NoisySceneOptions(o, kWidth, kHeight);
    rawgen::RawDevelopTags& d = o.develop;
    rawgen::NoiseProfileBuilder profile;
    profile.Add({0x8C, {6, 30, 6, 30, 6, 30}, 4095});
    d.noiseProfile = profile.ProfileBytes(o.order);
    v21::SharpenedFileTags(d);
    if (std::string(model).back() == 'M') {
        d.samplesPerPixel = 1;
        d.defaultTone.resize(4096);
        for (uint32_t i = 0; i < 4096; ++i) d.defaultTone[i] = static_cast<uint16_t>(i);
    }
    return builder;
}

// A family-2 file: model TLXA2C sharpens and interpolates with B, TLXA1C with C, whose trends run
// down the whole window.
RawFileBuilder V23File(uint32_t version, const char* model)
{
    RawFileBuilder builder = RawFileBuilder::RawV23(version);
    builder.Options().model = model;
    NoisySceneOptions(builder.Options(), kWidth, kHeight);
    return builder;
}

RawFileBuilder Family0File()
{
    RawFileBuilder builder = RawFileBuilder::Family0Raw();
    RawFileOptions& o = builder.Options();
    o.width = kWidth;
    o.height = kHeight;
    o.thumbnailWidth = kWidth / 8;
    o.thumbnailHeight = kHeight / 8;
    return builder;
}

RawFileBuilder Mode3File()
{
    RawFileBuilder builder = RawFileBuilder::Mode3Tiff();
    builder.Options().height = kHeight;
    return builder;
}

struct FileCase {
    const char* name;
    std::function<RawFileBuilder()> file;
    std::vector<int32_t> types;  // 16-bit first, then 8-bit, then raw output where there is one
};

class SeamlessStrips : public FolderImageTest {
protected:
    void Open(const FileCase& c, int index)
    {
        if (image_.handle != 0) DCCloseImage(&image_);
        folder_.Write("tlxe3 BO.CAL", AsText(rawgen::CalFileBuilder().Random(21, 80, 180).Build()));
        OpenBytes("S" + std::to_string(1000 + index) + ".TIF", c.file().Build());
        // The noise filter on, where the class has one.
        DCSetExtension(&image_, 23, 100, 0, 0, 0, 0);
    }

    // The render into fresh buffers of `bytes`, every strip one after the other.
    Bytes Render(uint32_t bytes, int32_t& status, size_t& strips)
    {
        StripSink sink(bytes, 0xAA, true);
        SdkImageBuffer record = sink.Record();
        status = DCGetImage(&image_, &record, nullptr);
        strips = sink.Strips().size();
        return sink.Joined();
    }

    // Strips of each of `heights` output rows (turned: source columns) give the whole buffer's
    // bytes; a difference is told by its first output row. A height that leaves a last strip too
    // short to develop is refused with 0x6F04 before anything is written, so at least two of the
    // heights must be taken.
    void ExpectSeamless(int32_t type, int32_t rotation, uint16_t subSample, const std::vector<uint32_t>& heights)
    {
        Choose(type, rotation, subSample, 1);
        int32_t status = 0;
        size_t strips = 0;
        const Bytes whole = Render(image_.geometry.outputBytes, status, strips);
        ASSERT_EQ(status, 0);
        const uint32_t row = RowBytes();
        int taken = 0;
        for (uint32_t height : heights) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " rotation " << rotation << " sub-sample "
                                              << subSample << " strips of " << height << " rows");
            const Bytes parts = Render(height * row, status, strips);
            if (status == 0x6F04) continue;
            ASSERT_EQ(status, 0);
            ++taken;
            EXPECT_GT(strips, 1u);
            ASSERT_EQ(parts.size(), whole.size());
            const auto differs = std::mismatch(whole.begin(), whole.end(), parts.begin());
            EXPECT_TRUE(differs.first == whole.end())
                << "output row " << (differs.first - whole.begin()) / row << " differs from the whole buffer's";
        }
        EXPECT_GE(taken, 2) << "type " << type << " rotation " << rotation << " sub-sample " << subSample;
    }
};

TEST_F(SeamlessStrips, EveryClassGivesEveryBufferSizeTheWholeBuffersBytes)
{
    const FileCase cases[] = {
        {"family 0", Family0File, {3, 2}},
        {"V21 colour", [] { return V21File("TLXB1C"); }, {6, 4, 0}},
        {"V21 monochrome", [] { return V21File("TLXC2M"); }, {3, 2}},
        {"V23 version 1, interpolator C", [] { return V23File(0x01000000, "TLXA1C"); }, {6, 4, 0}},
        {"V23 version 2, interpolator C", [] { return V23File(0x02020000, "TLXA1C"); }, {6, 0}},
        {"V23 version 2, interpolator B and sharpening", [] { return V23File(0x02020000, "TLXA2C"); }, {6, 4, 0}},
        {"V30 colour, chroma filter and defects",
         [] { return V30SceneFile("TLXC1C", true, rawgen::ByteOrder::MM, 0x03000000, kWidth, kHeight, 41); },
         {6, 4, 0}},
        {"V30 colour, interpolator A, no chroma settings",
         [] { return V30SceneFile("TLXA1C", false, rawgen::ByteOrder::II, 0x03050000, kWidth, kHeight, 41); },
         {6, 0}},
        {"V30 monochrome",
         [] { return V30SceneFile("TLXC2M", false, rawgen::ByteOrder::MM, 0x03000000, kWidth, kHeight, 41); },
         {3, 2}},
        {"Mode3", Mode3File, {4, 2}},
    };
    int index = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c, ++index);
        for (int32_t type : c.types) {
            // Every turn for the first type; 0 and 90 degrees for the others.
            const std::vector<int32_t> rotations =
                type == c.types.front() ? std::vector<int32_t>{0, 90, 180, 270} : std::vector<int32_t>{0, 90};
            for (int32_t rotation : rotations) {
                ExpectSeamless(type, rotation, 1, {7, 9, 13, 17, 22, 30});
                ExpectSeamless(type, rotation, 2, {1, 7, 13});
            }
        }
    }
}

// Tall strips are cut into bands inside the library; bands of the fewest rows (a band size of one
// sample) give the same bytes as whole strips, in whole buffers and in strips.
TEST_F(SeamlessStrips, BandsOfTheFewestRows)
{
    const FileCase files[] = {
        {"V21 colour", [] { return V21File("TLXB1C"); }, {6, 0}},
        {"V30 colour, chroma filter and defects",
         [] { return V30SceneFile("TLXC1C", true, rawgen::ByteOrder::MM, 0x03000000, kWidth, kHeight, 41); },
         {6, 0}},
        {"V30 colour, interpolator A, no chroma settings",
         [] { return V30SceneFile("TLXA1C", false, rawgen::ByteOrder::II, 0x03050000, kWidth, kHeight, 41); },
         {6}},
    };
    int index = 20;
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.name);
        Open(c, ++index);
        for (int32_t type : c.types) {
            for (int32_t rotation : {0, 90}) {
                SCOPED_TRACE(::testing::Message() << "type " << type << " rotation " << rotation);
                Choose(type, rotation, 1, 0);
                int32_t status = 0;
                size_t strips = 0;
                const Bytes whole = Render(image_.geometry.outputBytes, status, strips);
                ASSERT_EQ(status, 0);
                ASSERT_EQ(setenv("TETHRIX_RENDER_BAND_SAMPLES", "1", 1), 0);
                const Bytes banded = Render(image_.geometry.outputBytes, status, strips);
                const int32_t bandedStatus = status;
                const Bytes bandedStrips = Render(13 * RowBytes(), status, strips);
                unsetenv("TETHRIX_RENDER_BAND_SAMPLES");
                ASSERT_EQ(bandedStatus, 0);
                ASSERT_EQ(status, 0);
                EXPECT_TRUE(banded == whole) << "whole buffer in bands";
                EXPECT_TRUE(bandedStrips == whole) << "strips in bands";
            }
        }
    }
}

// Strips of about a hundred rows of a larger file, whose stages' margins are far from the window's
// edges: the cut through the middle of the chart must not show.
TEST_F(SeamlessStrips, HundredRowStripsOfALargerFile)
{
    const FileCase file{"V30 256 x 240",
                        [] { return V30SceneFile("TLXC1C", true, rawgen::ByteOrder::MM, 0x03000000, 256, 240, 121); },
                        {6}};
    Open(file, 0);
    for (int32_t rotation : {0, 90}) ExpectSeamless(6, rotation, 1, {99, 100, 70});
}

}  // namespace
