// Camera raw images through the image model's strip renderer: the split delivers the same
// pixels as one thread at every rotation, levels the renderer cannot serve are refused before
// anything is fetched, and a cancel or a failure leaves no helper, reading or reference.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/RenderBuffer.h"
#include "tests/camera_images/proimage/RenderFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::RenderFixture;
using proimagetest::RenderStop;
using proimagetest::ScopedProcessors;

// 16-bit RGB of w x h pixels, its rows padded by one sample.
class RgbDestination {
public:
    RgbDestination(int32_t w, int32_t h) {
        buffer_.SetPixelType(PixelArray::kRGB);
        buffer_.SetBytesPerSample(2);
        buffer_.SetRect(PTRect(0, 0, w - 1, h - 1));
        buffer_.SetRowStride(w * 6 + 2);
        buffer_.Create(uint32_t((w * 6 + 2) * h));
        std::memset(buffer_.GetData(), 0xA5, size_t(w * 6 + 2) * size_t(h));
    }
    PixelArray* Get() { return &buffer_; }
    std::vector<uint8_t> Bytes() {
        const auto* data = static_cast<const uint8_t*>(buffer_.GetData());
        const PTRect r = buffer_.GetRect();
        return std::vector<uint8_t>(data, data + size_t(buffer_.GetRowStride()) * size_t(r.Height()));
    }

private:
    RenderBuffer buffer_;
};

class RenderThroughTheRenderer : public RenderFixture {
protected:
    ImageProcessParam Linear(ProImage& image, float rotation) {
        ImageProcessParam p = image.GetProcessParam();
        p.colorMode = 1;  // no transform: the samples as the plug-in delivers them
        p.rotation = rotation;
        return p;
    }
};

TEST_F(RenderThroughTheRenderer, SplitAndSingleThreadRendersAreEqualAtEveryRotation) {
    for (int32_t rows : {1000, 1001}) {
        const std::string path = File("zeta_2048", {}, "R" + std::to_string(rows) + ".DCR", 600, rows);
        for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const bool sideways = rotation == 90.0f || rotation == 270.0f;
            std::vector<uint8_t> results[2];
            std::string attributes[2];
            for (uint32_t processors : {1u, 2u}) {
                const ScopedProcessors count(processors);
                OrxRef<ProImage> image = Opened(path);
                const size_t before = sim.ImageRefs().size();
                RgbDestination destination(sideways ? rows : 600, sideways ? 600 : rows);
                image->Render(Linear(*image, rotation), destination.Get(), false, nullptr, 1);
                results[processors - 1] = destination.Bytes();
                const auto refs = sim.ImageRefs();
                ASSERT_EQ(refs.size(), before + (processors == 2 ? 1 : 0)) << "a second reading only when split";
                if (processors == 2) {
                    attributes[0] = sim.LastRenderAttributes(refs[before - 1]);
                    attributes[1] = sim.LastRenderAttributes(refs[before]);
                }
                EXPECT_FALSE(image->HasRenderHelper());
                EXPECT_EQ(sim.LiveRefs(), 2);
            }
            EXPECT_EQ(results[0], results[1]) << rows << " rows at " << rotation;
            EXPECT_NE(attributes[0].find("1950 1 1 00000000"), std::string::npos) << "a linear render: 12 bits";
            EXPECT_EQ(attributes[0], attributes[1]) << "both readings render with the same attributes";
        }
    }
}

TEST_F(RenderThroughTheRenderer, LevelsTheRendererCannotServeAreRefusedBeforeAnythingIsFetched) {
    const ScopedProcessors two(2);
    OrxRef<ProImage> image = Opened(File("d1x_1824", {}, "", 1200, 800));
    const int32_t before = sim.CallCount("QLNXGetImageRectangle");
    RgbDestination destination(600, 600);
    // A key of no rectangle is taken as the level itself.
    EXPECT_EQ(Code([&] { image->Render(Linear(*image, 0.0f), destination.Get(), false, nullptr, 4); }), 1401);
    EXPECT_EQ(sim.CallCount("QLNXGetImageRectangle"), before);
    EXPECT_FALSE(image->HasRenderHelper());
    EXPECT_EQ(sim.LiveRefs(), 2) << "the helper's reading is gone too";

    const size_t readings = sim.ImageRefs().size();
    RgbDestination reduced(600, 400);
    image->Render(Linear(*image, 0.0f), reduced.Get(), false, nullptr, 2);
    EXPECT_EQ(sim.CallCount("QLNXGetImageRectangle"), before + 4) << "the reduced image in strips of 128 rows";
    EXPECT_EQ(sim.ImageRefs().size(), readings) << "never split";
}

TEST_F(RenderThroughTheRenderer, ACancelOrAPlugInFailureLeavesNothingBehind) {
    const std::vector<RenderStop> stops = {
        {"cancel before the first strip", 0, nullptr, 1711},
        {"cancel in the first strip", 2, nullptr, 1711},
        {"the plug-in runs out of memory", -1, "QLNXGetImageRectangle=102x1", 1502},
        {"the plug-in fails otherwise", -1, "QLNXGetImageRectangle=113@1x1", 1707},
    };
    ExpectEachStopLeavesNothingBehind(
        stops, [&](const std::string& path) { return Opened(path); },
        [&](ProImage& image, ProgressCB* progress) {
            RgbDestination destination(700, 700);
            image.Render(Linear(image, 0.0f), destination.Get(), false, progress, 1);
        });
}

TEST_F(RenderThroughTheRenderer, TheThumbnailRendersAtLevelTwo) {
    OrxRef<ProImage> image = Opened(File("d1x_1824", {}, "", 600, 400));
    const PTRect thumbnail = image->GetThumbnailRect();
    RgbDestination destination(int32_t(thumbnail.Width()), int32_t(thumbnail.Height()));
    image->RenderLevel2(Linear(*image, 0.0f), destination.Get());
    const auto bytes = destination.Bytes();
    EXPECT_NE(bytes[0], 0xA5) << "written";
}

}  // namespace
