// V21 develops through libtethrixsdk.so on the render pool this process was given
// (TETHRIX_RENDER_THREADS): whole-image strips, whose stages split their rows over the pool, and
// small strips rendered several at a time, all byte for byte as the reference model has them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V21Develop.h"

namespace {

TEST(RenderThreads, EveryPoolGivesTheModelsBytes)
{
    const char* threads = std::getenv("TETHRIX_RENDER_THREADS");
    SCOPED_TRACE(std::string("threads ") + (threads ? threads : "default"));
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    ScratchFolder folder;
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV21();
    rawgen::RawFileOptions& o = builder.Options();
    o.width = 160;
    o.height = 120;
    o.thumbnailWidth = 20;
    o.thumbnailHeight = 15;
    o.lossless = true;
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 30;
    o.develop.darkRows = {-40, -36};
    o.develop.darkColumns = std::vector<int16_t>(160, -12);
    o.develop.sharpening = true;
    o.develop.sharpenLevel = 1;
    const std::vector<uint8_t> file = builder.Build();
    folder.Write("T0001.TIF", std::string(file.begin(), file.end()));
    SdkSourceDescriptor source{};
    source.type = DC_DESCRIPTOR_FOLDER;
    std::snprintf(source.location.path, sizeof source.location.path, "%s", folder.Path().c_str());
    ASSERT_EQ(DCOpenSource(&source), 0);
    SdkImageDescriptor image{};
    ASSERT_EQ(DCOpenImage(&source, -1, "T0001.TIF", &image), 0);
    ASSERT_EQ(DCSetExtension(&image, 23, 100, 0, 0, 0, 0), 0);
    for (int32_t rotation : {0, 270}) {
        ASSERT_EQ(DCSetRotateType(&image, static_cast<float>(rotation)), 0);
        const uint32_t row = image.geometry.outputBytes / image.geometry.outputHeight;
        for (uint32_t bytes : {image.geometry.outputBytes, 8 * row, 14 * row}) {
            SCOPED_TRACE(::testing::Message() << "rotation " << rotation << " buffer " << bytes);
            v21::Render render;
            render.noise = true;
            const refmodels::DevelopResult expected =
                refmodels::RefDevelopV21(v21::Raster(file, builder), v21::Params(builder, render), bytes, rotation);
            StripSink sink(bytes, 0xAA, true);
            SdkImageBuffer record = sink.Record();
            ASSERT_EQ(DCGetImage(&image, &record, nullptr), 0);
            EXPECT_EQ(sink.StripBytes(), expected.stripBytes);
            EXPECT_TRUE(sink.Joined() == expected.image);
        }
    }
    DCCloseImage(&image);
    DCCloseSource(&source);
    while (DCCloseDriver() == 0) {
    }
}

}  // namespace
