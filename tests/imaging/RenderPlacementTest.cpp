// The strip renderer without a colour transform: where every sample lands for each rotation
// and pixel type, the shifts of 12- and 16-bit data, and the refusals that come before any
// strip memory is allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/OrxErrp.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/SyntheticImage.h"

using namespace PictavelCore;
using PictavelCore::testing::SyntheticImage;

namespace {

constexpr uint8_t kUntouchedByte = 0xA5;

// The code of what the call threw, or 0.
int32_t ThrownCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrxErrp& e) {
        return e->GetCode();
    } catch (PTErrorCodes code) {
        return code;
    }
    return 0;
}

// A destination of the given size with two spare bytes per row, every byte marked.
void PrepareMarked(RenderBuffer& buffer, int32_t type, int32_t bytes, int32_t width, int32_t height) {
    buffer.SetPixelType(type);
    buffer.SetBytesPerSample(bytes);
    buffer.SetRect(PTRect(0, 0, width - 1, height - 1));
    buffer.SetRowStride(width * buffer.GetSamplesPerPixel() * bytes + 2);
    buffer.Create(uint32_t(buffer.GetRowStride() * height));
    std::memset(buffer.GetData(), kUntouchedByte, buffer.GetSize());
}

// Where channel k of a pixel lies within it, in samples; -1 where the type has no such channel.
int32_t ChannelSample(int32_t type, int k) {
    switch (type) {
        case PixelArray::kGray:
            return k == 0 ? 0 : -1;
        case PixelArray::kRGB:
            return k;
        case PixelArray::kBGR:
            return 2 - k;
        case PixelArray::kXRGB:
            return k + 1;
        default:
            return 2 - k;  // BGRx
    }
}

// The source pixel that a destination pixel shows after a clockwise turn.
void SourceOf(int32_t rotation, int32_t sourceWidth, int32_t sourceHeight, int32_t x, int32_t y, int32_t& sx,
              int32_t& sy) {
    switch (rotation) {
        case 90:
            sx = y;
            sy = sourceHeight - 1 - x;
            break;
        case 180:
            sx = sourceWidth - 1 - x;
            sy = sourceHeight - 1 - y;
            break;
        case 270:
            sx = sourceWidth - 1 - y;
            sy = x;
            break;
        default:
            sx = x;
            sy = y;
            break;
    }
}

uint32_t ReadSample(const uint8_t* at, int32_t bytes) {
    if (bytes == 1) return *at;
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

class RenderPlacementTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 7;
    static constexpr int32_t kHeight = 5;
};

TEST_F(RenderPlacementTest, ThePatternLandsWhereTheRotationPutsItInEveryPixelType) {
    struct Depth {
        const char* label;
        int32_t imageBits;
        int32_t colorMode;
        int32_t bytes;
        std::function<uint32_t(uint16_t)> expected;
    };
    const Depth depths[] = {
        {"16-bit data into 8 bits", 16, 0, 1, [](uint16_t v) { return uint32_t(v) >> 8; }},
        {"16-bit data into 16 bits", 16, 0, 2, [](uint16_t v) { return uint32_t(v); }},
        {"12-bit linear data into 8 bits", 12, 1, 1, [](uint16_t v) { return uint32_t(v) >> 8; }},
        {"12-bit linear data into 16 bits", 12, 1, 2, [](uint16_t v) { return uint32_t(v) & 0xFFF0u; }},
    };
    for (const Depth& depth : depths) {
        for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f}) {
            for (int32_t type = PixelArray::kGray; type <= PixelArray::kBGRX; ++type) {
                SCOPED_TRACE(::testing::Message() << depth.label << ", rotation " << rotation << ", type " << type);
                SyntheticImage image(kWidth, kHeight);
                image.SetBitsPerSample(depth.imageBits);
                ImageProcessParam param;
                param.rotation = rotation;
                param.colorMode = depth.colorMode;
                const int32_t turn = rotation < 0 ? 270 : int32_t(rotation);
                const bool sideways = turn == 90 || turn == 270;
                const int32_t width = sideways ? kHeight : kWidth;
                const int32_t height = sideways ? kWidth : kHeight;
                RenderBuffer buffer;
                PrepareMarked(buffer, type, depth.bytes, width, height);
                image.Render(param, &buffer, false, nullptr, 1);

                const auto* base = static_cast<const uint8_t*>(buffer.GetData());
                const int32_t pixelBytes = buffer.GetSamplesPerPixel() * depth.bytes;
                for (int32_t y = 0; y < height; ++y) {
                    const uint8_t* row = base + ptrdiff_t(y) * buffer.GetRowStride();
                    for (int32_t x = 0; x < width; ++x) {
                        int32_t sx = 0, sy = 0;
                        SourceOf(turn, kWidth, kHeight, x, y, sx, sy);
                        const uint8_t* pixel = row + ptrdiff_t(x) * pixelBytes;
                        for (int k = 0; k < 3; ++k) {
                            const int32_t at = ChannelSample(type, k);
                            if (at < 0) continue;
                            ASSERT_EQ(ReadSample(pixel + at * depth.bytes, depth.bytes),
                                      depth.expected(SyntheticImage::Sample(sx, sy, k)))
                                << "pixel (" << x << ", " << y << ") channel " << k;
                        }
                        if (type == PixelArray::kXRGB) {
                            ASSERT_EQ(pixel[0], kUntouchedByte) << "padding before";
                        }
                        if (type == PixelArray::kBGRX) {
                            ASSERT_EQ(pixel[3 * depth.bytes], kUntouchedByte) << "padding after";
                        }
                    }
                    ASSERT_EQ(row[width * pixelBytes], kUntouchedByte) << "the spare bytes of row " << y;
                }
                EXPECT_EQ(image.AfterRenderCount(), 1);
                EXPECT_FALSE(image.IsRendering());
                EXPECT_TRUE(image.IsPurgeable());
            }
        }
    }
}

TEST_F(RenderPlacementTest, ALinearRenderOfAMonochromeImageGivesOneEightBitPlane) {
    SyntheticImage image(kWidth, kHeight);
    image.SetColorImage(false);
    image.SetBitsPerSample(12);
    ImageProcessParam param;
    param.colorMode = 1;
    param.sharpenA = param.sharpenB = 10;
    RenderBuffer buffer;
    PrepareMarked(buffer, PixelArray::kRGB, 1, kWidth, kHeight);
    image.Render(param, &buffer, false, nullptr, 1);
    EXPECT_EQ(buffer.GetPixelType(), PixelArray::kGray);
    EXPECT_EQ(buffer.GetSamplesPerPixel(), 1);
    ASSERT_FALSE(image.Requests().empty());
    EXPECT_EQ(image.Requests()[0].pixelType, PixelArray::kGray);
    const auto* base = static_cast<const uint8_t*>(buffer.GetData());
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            EXPECT_EQ(base[y * buffer.GetRowStride() + x], SyntheticImage::Sample(x, y, 0) >> 8);
        }
    }
}

// Each refusal comes before the strip memory: with every allocation of a strip's size made to
// fail, the render still answers its refusal, and the image was never asked for pixels.
TEST_F(RenderPlacementTest, RefusalsComeBeforeAnythingIsAllocated) {
    constexpr int32_t kBigWidth = 64;
    constexpr int32_t kBigHeight = 48;  // a strip of this image needs 18 KiB
    struct Case {
        const char* label;
        std::function<void(SyntheticImage&, ImageProcessParam&, RenderBuffer&)> arrange;
        int32_t level;
        bool useCrop;
        int32_t subsample;
        int32_t code;
    };
    const auto noChange = [](SyntheticImage&, ImageProcessParam&, RenderBuffer&) {};
    const Case cases[] = {
        {"45 degrees", [](SyntheticImage&, ImageProcessParam& p, RenderBuffer&) { p.rotation = 45.0f; }, 0, false, 1,
         1401},
        {"level 3", noChange, 3, false, 1, 1401},
        {"level -1", noChange, -1, false, 1, 1401},
        {"a destination one column too narrow",
         [](SyntheticImage&, ImageProcessParam&, RenderBuffer& b) {
             b.SetRect(PTRect(0, 0, kBigWidth - 2, kBigHeight - 1));
         },
         0, false, 1, 1401},
        {"a destination of the unturned size at 90 degrees",
         [](SyntheticImage&, ImageProcessParam& p, RenderBuffer&) { p.rotation = 90.0f; }, 0, false, 1, 1401},
        {"an empty destination",
         [](SyntheticImage&, ImageProcessParam&, RenderBuffer& b) { b.SetRect(PTRect(0, 0, -1, -1)); }, 0, false, 1,
         1401},
        {"a crop of another size",
         [](SyntheticImage&, ImageProcessParam& p, RenderBuffer&) { p.crop = PTRect(2, 2, 20, 20); }, 0, true, 1, 1401},
        {"a subsample factor that halves the image", noChange, 0, false, 2, 1401},
        {"subsample factor 0", noChange, 0, false, 0, 1401},
        {"four-sample pixels", [](SyntheticImage&, ImageProcessParam&, RenderBuffer& b) { b.SetPixelType(6); }, 0,
         false, 1, 1727},
        {"a destination without memory", [](SyntheticImage&, ImageProcessParam&, RenderBuffer& b) { b.Free(); }, 0,
         false, 1, 1727},
        {"an image that cannot be opened",
         [](SyntheticImage& i, ImageProcessParam&, RenderBuffer&) { i.SetEnsureOpenStatus(1701); }, 0, false, 1, 1701},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SyntheticImage image(kBigWidth, kBigHeight);
        image.SetRenderLevel(c.level);
        ImageProcessParam param;
        RenderBuffer buffer;
        PrepareMarked(buffer, PixelArray::kRGB, 1, kBigWidth, kBigHeight);
        c.arrange(image, param, buffer);
        PictavelCore::AllocFailureInjector injector(PictavelCore::AllocFailureInjector::Mode::kFailAtLeast, 8192);
        EXPECT_EQ(ThrownCode([&] { image.Render(param, &buffer, c.useCrop, nullptr, c.subsample); }), c.code);
        EXPECT_EQ(injector.FailureCount(), 0u) << "no strip memory was asked for";
        EXPECT_TRUE(image.Requests().empty());
        EXPECT_EQ(image.TransformRequests(), 0);
        EXPECT_EQ(image.AfterRenderCount(), 1) << "the image cleans up on this way out too";
        EXPECT_FALSE(image.IsRendering());
        EXPECT_TRUE(image.IsPurgeable());
    }
}

}  // namespace
