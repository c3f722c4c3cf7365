// The export strip array: its defaults and memory, bounds of pixel addresses, and the caption
// stamp in gray, RGB and 16-bit arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/StampFont.h"
#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "foundation/testing/AllocFailureInjector.h"

using namespace PictavelCore;
using PictavelCore::AllocFailureInjector;

namespace {

// An array of w x h pixels of the given type and sample size, filled with `fill`.
void Prepare(ExportImageArray& a, int32_t w, int32_t h, int32_t type, int32_t bytes, uint8_t fill) {
    a.SetPixelType(type);
    a.SetBytesPerSample(bytes);
    a.SetRect(PTRect(0, 0, w - 1, h - 1));
    const int32_t stride = (w * bytes * a.GetSamplesPerPixel() + 3) & ~3;
    a.SetRowStride(stride);
    a.Create(uint32_t(stride * h));
    std::memset(a.GetData(), fill, a.GetSize());
}

TEST(ExportImageArray, StartsAsEmptyEightBitRgb) {
    ExportImageArray a;
    EXPECT_EQ(a.GetPixelType(), PixelArray::kRGB);
    EXPECT_EQ(a.GetSamplesPerPixel(), 3);
    EXPECT_EQ(a.GetBytesPerSample(), 1);
    EXPECT_EQ(a.GetRowStride(), 0);
    EXPECT_TRUE(a.GetRect().IsEmpty());
    EXPECT_EQ(a.GetData(), nullptr);
    a.Create(100);
    void* first = a.GetData();
    a.Create(400);  // kept
    EXPECT_EQ(a.GetData(), first);
    EXPECT_EQ(a.GetSize(), 100u);
    a.Free();
    EXPECT_FALSE(a.IsAllocated());
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_EQ(a.GetUseTime(), 0u);
}

TEST(ExportImageArray, FailedCreationIs1502AndLeavesNothing) {
    ExportImageArray a;
    AllocFailureInjector injector(AllocFailureInjector::Mode::kFailAtLeast, 1 << 20);
    try {
        a.Create(2 << 20);
        FAIL() << "no error";
    } catch (const OrxErrp& e) {
        EXPECT_EQ(e->GetCode(), 1502);
        EXPECT_EQ(e->GetOrigin(), "ExportImageArray::Create");
        EXPECT_EQ(e->GetLine(), 144);
    }
    EXPECT_FALSE(a.IsAllocated());
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(ExportImageArray, PixelAddressesInsideTheRectangleOnly) {
    ExportImageArray a;
    Prepare(a, 1001, 5, PixelArray::kRGB, 1, 0);
    EXPECT_EQ(a.GetRowStride(), 3004);
    auto* data = static_cast<uint8_t*>(a.GetData());
    EXPECT_EQ(a.PixelAddress(0, 0), data);
    EXPECT_EQ(a.PixelAddress(1000, 4), data + 3000 + 4 * 3004);
    EXPECT_EQ(a.PixelAddress(1001, 0), nullptr);
    EXPECT_EQ(a.PixelAddress(0, 5), nullptr);
    EXPECT_EQ(a.PixelAddress(0, -1), nullptr);
    EXPECT_EQ(a.PixelAddress(-1, 0), nullptr);
    ExportImageArray none;
    EXPECT_EQ(none.PixelAddress(0, 0), nullptr);
}

// The stamp of " T " starts with a white box; the T's bar is black in rows 1 and 2 from
// column 9 to 13 (one space cell of 8, then columns 1 to 5 of the T's cell).
TEST(ExportImageArray, StampIsAWhiteBoxWithBlackLettersInTheCorner) {
    ExportImageArray a;
    Prepare(a, 40, 20, PixelArray::kRGB, 1, 0x55);
    a.StampText("T");
    const auto at = [&](int32_t x, int32_t y) { return a.PixelAddress(x, y); };
    for (int32_t x = 0; x < 24; ++x) EXPECT_EQ(at(x, 0)[0], 0xFF) << x;  // row 0 white across
    for (int32_t x = 9; x <= 13; ++x) {
        EXPECT_EQ(at(x, 1)[0], 0x00) << x;
        EXPECT_EQ(at(x, 2)[2], 0x00) << x;
    }
    EXPECT_EQ(at(8, 1)[0], 0xFF);
    EXPECT_EQ(at(24, 0)[0], 0x55);  // beyond the box
    EXPECT_EQ(at(0, 16)[0], 0x55);  // below it
}

TEST(ExportImageArray, StampFollowsTheFontInEveryLayout) {
    struct Case {
        const char* name;
        int32_t width, height, type, bytes;
        int32_t left = 0, top = 0;  // where the stamp's corner goes
    };
    const Case cases[] = {
        {"RGB, 10 rows", 200, 10, PixelArray::kRGB, 1},
        {"gray", 200, 30, PixelArray::kGray, 1},
        {"16-bit RGB", 200, 30, PixelArray::kRGB, 2},
        {"narrower than the text", 37, 30, PixelArray::kRGB, 1},
        {"from a corner inside", 200, 12, PixelArray::kRGB, 1, 3, 5},
        {"from a corner inside, narrower than the text", 40, 30, PixelArray::kRGB, 1, 7, 1},
    };
    const std::string text = "Talvo 2026:03:14 #17";
    std::vector<uint8_t> screen(768 * 16, 0);
    StampFont::Draw(" " + text + " ", screen.data(), 768, 16);
    const int32_t boxWidth = int32_t(text.size() + 2) * 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportImageArray a;
        Prepare(a, c.width, c.height, c.type, c.bytes, 0x55);
        a.StampText(text, c.left, c.top);
        const int32_t samples = c.type == PixelArray::kGray ? 1 : 3;
        const int32_t stampedWidth = std::min(boxWidth, c.width - c.left);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t sx = x - c.left, sy = y - c.top;
                const bool stamped = sx >= 0 && sx < stampedWidth && sy >= 0 && sy < 16;
                const uint8_t want = stamped ? screen[size_t(sy) * 768 + size_t(sx)] : 0x55;
                const uint8_t* p = a.PixelAddress(x, y);
                for (int32_t b = 0; b < samples * c.bytes; ++b) ASSERT_EQ(p[b], want) << x << "," << y;
            }
        }
    }
}

TEST(ExportImageArray, StampIsAtMost768Wide) {
    ExportImageArray a;
    Prepare(a, 2000, 20, PixelArray::kRGB, 1, 0x55);
    a.StampText(std::string(200, 'W'));
    EXPECT_EQ(a.PixelAddress(767, 0)[0], 0xFF);
    EXPECT_EQ(a.PixelAddress(768, 0)[0], 0x55);
    ExportImageArray untouched;
    Prepare(untouched, 20, 20, PixelArray::kRGB, 1, 0x55);
    untouched.StampText("");
    EXPECT_EQ(untouched.PixelAddress(0, 0)[0], 0x55);
}

TEST(StampFont, PrintableGlyphsHaveBlankEdgesAndOthersABox) {
    for (int c = 0x20; c <= 0x7E; ++c) {
        const auto& g = StampFont::GlyphOf(uint8_t(c));
        EXPECT_EQ(g[0], 0) << c;
        EXPECT_EQ(g[15], 0) << c;
        if (c != ' ') {
            EXPECT_NE(std::accumulate(g.begin(), g.end(), 0), 0) << c;
        }
    }
    EXPECT_EQ(StampFont::GlyphOf(0xC3), StampFont::GlyphOf(0x7F));
    EXPECT_NE(StampFont::GlyphOf(0xC3), StampFont::GlyphOf(' '));
    EXPECT_EQ(StampFont::GlyphOf(0x01)[1], 0x7E);
}

}  // namespace
