// How the strip renderer cuts a destination into strips at each level, which source
// rectangle each strip asks the image for, and that the strips together make the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/ProgressCB.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/SyntheticImage.h"

using namespace PictavelCore;
using PictavelCore::testing::SyntheticImage;

namespace {

void Prepare(RenderBuffer& buffer, int32_t width, int32_t height) {
    buffer.SetPixelType(PixelArray::kRGB);
    buffer.SetBytesPerSample(2);
    buffer.SetRect(PTRect(0, 0, width - 1, height - 1));
    buffer.SetRowStride(width * 6);
    buffer.Create(uint32_t(width * 6 * height));
}

std::vector<int32_t> StripHeights(const SyntheticImage& image) {
    std::vector<int32_t> heights;
    for (const auto& request : image.Requests()) heights.push_back(request.rect.bottom - request.rect.top);
    return heights;
}

// Every pixel equals the image's own (no rotation, 16 bits).
void ExpectPicture(const RenderBuffer& buffer, int32_t width, int32_t height, int32_t top = 0) {
    const auto* base = static_cast<const uint8_t*>(const_cast<RenderBuffer&>(buffer).GetData());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                uint16_t v;
                std::memcpy(&v, base + (ptrdiff_t(y) * width + x) * 6 + k * 2, 2);
                ASSERT_EQ(v, SyntheticImage::Sample(x, y + top, k)) << "(" << x << ", " << y << ") channel " << k;
            }
        }
    }
}

class Percentages : public ProgressCB {
public:
    bool Progress(int percent) override {
        seen.push_back(percent);
        return true;
    }
    std::vector<int> seen;
};

TEST(RenderStripsTest, LevelOneUsesStripsOfAtMost128Rows) {
    SyntheticImage image(12, 600);
    image.SetReducedRect(PTRect(0, 0, 11, 299));
    image.SetRenderLevel(1);
    RenderBuffer buffer;
    Prepare(buffer, 12, 300);
    image.Render(ImageProcessParam(), &buffer, false, nullptr, 2);
    EXPECT_EQ(StripHeights(image), (std::vector<int32_t>{128, 128, 44}));
    EXPECT_EQ(image.Requests()[2].rect.top, 256);
    EXPECT_EQ(image.Requests()[0].level, 1);
    ExpectPicture(buffer, 12, 300);
}

TEST(RenderStripsTest, LevelTwoRendersInOneStrip) {
    SyntheticImage image(40, 400);
    image.SetThumbnailRect(PTRect(0, 0, 9, 99));
    RenderBuffer buffer;
    Prepare(buffer, 10, 100);
    image.RenderLevel2(ImageProcessParam(), &buffer);
    EXPECT_EQ(StripHeights(image), std::vector<int32_t>{100});
    EXPECT_EQ(image.Requests()[0].level, 2);
    EXPECT_FALSE(image.Requests()[0].withAccumulator);
    ExpectPicture(buffer, 10, 100);
}

// Without sharpening a level-0 strip may hold half the image's rows, so a destination of a
// subsampled image that is no taller than that is one strip.
TEST(RenderStripsTest, ALevelZeroDestinationWithinHalfTheImageIsOneStrip) {
    SyntheticImage image(200, 400);
    RenderBuffer buffer;
    Prepare(buffer, 100, 200);
    image.Render(ImageProcessParam(), &buffer, false, nullptr, 2);
    EXPECT_EQ(image.StripRows(), 200);
    EXPECT_EQ(StripHeights(image), std::vector<int32_t>{200});
    EXPECT_EQ(image.Requests()[0].subsample, 2);
    ExpectPicture(buffer, 100, 200);
}

TEST(RenderStripsTest, LevelZeroStripsShareTheRowsEvenlyAlongEveryRotation) {
    // 1001 rows as seen after the turn: half the image is 500 rows, so 334, 334 and 333.
    struct Case {
        float rotation;
        std::vector<QLNXRect> strips;  // top, left, bottom, right
    };
    const Case cases[] = {
        {0.0f, {{0, 0, 334, 3}, {334, 0, 668, 3}, {668, 0, 1001, 3}}},
        {90.0f, {{0, 0, 3, 334}, {0, 334, 3, 668}, {0, 668, 3, 1001}}},
        {180.0f, {{667, 0, 1001, 3}, {333, 0, 667, 3}, {0, 0, 333, 3}}},
        {270.0f, {{0, 667, 3, 1001}, {0, 333, 3, 667}, {0, 0, 3, 333}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rotation << " degrees");
        const bool sideways = c.rotation == 90.0f || c.rotation == 270.0f;
        SyntheticImage image(sideways ? 1001 : 3, sideways ? 3 : 1001);
        ImageProcessParam param;
        param.rotation = c.rotation;
        image.SetProcessParam(param);  // the rotated rectangle follows the image's own rotation
        RenderBuffer buffer;
        Prepare(buffer, 3, 1001);
        image.Render(param, &buffer, false, nullptr, 1);
        EXPECT_EQ(image.StripRows(), 500);
        ASSERT_EQ(image.Requests().size(), c.strips.size());
        for (size_t i = 0; i < c.strips.size(); ++i) {
            const QLNXRect& got = image.Requests()[i].rect;
            const QLNXRect& want = c.strips[i];
            EXPECT_TRUE(got.top == want.top && got.left == want.left && got.bottom == want.bottom &&
                        got.right == want.right)
                << "strip " << i << ": " << got.top << "," << got.left << "," << got.bottom << "," << got.right;
            EXPECT_EQ(image.Requests()[i].rotation, int32_t(c.rotation));
        }
    }
}

TEST(RenderStripsTest, ImagesOfOneToFiveRowsRenderInStripsOfAtLeastTwoRows) {
    const std::vector<std::vector<int32_t>> expected = {{1}, {2}, {2, 1}, {2, 2}, {2, 2, 1}};
    for (int32_t rows = 1; rows <= 5; ++rows) {
        SCOPED_TRACE(::testing::Message() << rows << " rows");
        SyntheticImage image(9, rows);
        RenderBuffer buffer;
        Prepare(buffer, 9, rows);
        Percentages progress;
        image.Render(ImageProcessParam(), &buffer, false, &progress, 1);
        EXPECT_EQ(image.StripRows(), 2);
        EXPECT_EQ(StripHeights(image), expected[size_t(rows - 1)]);
        ExpectPicture(buffer, 9, rows);
        ASSERT_FALSE(progress.seen.empty());
        EXPECT_EQ(progress.seen.front(), 0);
        EXPECT_EQ(progress.seen.back(), 100);
        for (size_t i = 1; i < progress.seen.size(); ++i) EXPECT_GE(progress.seen[i], progress.seen[i - 1]);
    }
}

TEST(RenderStripsTest, ACropIsRenderedFromItsOwnRectangle) {
    SyntheticImage image(40, 30);
    ImageProcessParam param;
    param.crop = PTRect(5, 7, 24, 16);  // 20 x 10
    RenderBuffer buffer;
    Prepare(buffer, 20, 10);
    image.Render(param, &buffer, true, nullptr, 1);
    ASSERT_EQ(image.Requests().size(), 1u);
    const QLNXRect& rect = image.Requests()[0].rect;
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.bottom, 17);
    EXPECT_EQ(rect.right, 25);
    const auto* base = static_cast<const uint8_t*>(buffer.GetData());
    uint16_t first;
    std::memcpy(&first, base, 2);
    EXPECT_EQ(first, SyntheticImage::Sample(5, 7, 0));
}

}  // namespace
