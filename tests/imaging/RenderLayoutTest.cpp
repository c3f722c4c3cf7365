// The renderer's layout operations and its strip plan, on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/PlaneLayout.h"
#include "imaging/RenderBuffer.h"
#include "imaging/SplitIntoStrips.h"
#include "imaging/testing/MinimalImage.h"

using namespace PictavelCore;
using PictavelCore::testing::MinimalImage;

namespace {

class RenderLayoutTest : public ::testing::Test {
protected:
    MinimalImage image_{FilePathSpec("/layouts/image.raw")};
};

// A buffer of width x height pixels of a type, with one spare byte per row.
void Prepare(RenderBuffer& buffer, int32_t type, int32_t bytes, int32_t width, int32_t height) {
    buffer.SetPixelType(type);
    buffer.SetBytesPerSample(bytes);
    buffer.SetRect(PTRect(0, 0, width - 1, height - 1));
    buffer.SetRowStride(width * buffer.GetSamplesPerPixel() * bytes + 1);
    buffer.Create(uint32_t(buffer.GetRowStride() * height));
}

TEST_F(RenderLayoutTest, APixelArrayGivesPlanesByItsPixelType) {
    struct Case {
        int32_t type;
        int32_t bytes;
        int32_t kind;
        int32_t columnStep;
        std::vector<ptrdiff_t> planes;  // from the start of the memory
    };
    const Case cases[] = {
        {PixelArray::kGray, 1, 1, 1, {0, 0, 0}}, {PixelArray::kGray, 2, 1, 2, {0, 0, 0}},
        {PixelArray::kRGB, 1, 3, 3, {0, 1, 2}},  {PixelArray::kRGB, 2, 3, 6, {0, 2, 4}},
        {PixelArray::kBGR, 1, 3, 3, {2, 1, 0}},  {PixelArray::kBGR, 2, 3, 6, {4, 2, 0}},
        {PixelArray::kXRGB, 1, 3, 4, {1, 2, 3}}, {PixelArray::kXRGB, 2, 3, 8, {2, 4, 6}},
        {PixelArray::kBGRX, 1, 4, 4, {2, 1, 0}}, {PixelArray::kBGRX, 2, 4, 8, {4, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", " << c.bytes << " byte(s)");
        RenderBuffer buffer;
        Prepare(buffer, c.type, c.bytes, 5, 3);
        PlaneLayout layout;
        image_.LayoutFromPixelArray(buffer, layout);
        auto* base = static_cast<uint8_t*>(buffer.GetData());
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.bitsPerSample, 8 * c.bytes);
        EXPECT_EQ(layout.columnStep, c.columnStep);
        EXPECT_EQ(layout.rowStep, buffer.GetRowStride());
        EXPECT_EQ(layout.columns, 5);
        EXPECT_EQ(layout.rows, 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(layout.plane[k], base + c.planes[size_t(k)]);
    }
}

TEST_F(RenderLayoutTest, ArraysThatPlanesCannotDescribeGiveNoLayout) {
    RenderBuffer fourSamples;
    Prepare(fourSamples, PixelArray::kFourSamples, 1, 4, 2);
    RenderBuffer threeByteSamples;
    Prepare(threeByteSamples, PixelArray::kRGB, 1, 4, 2);
    threeByteSamples.SetBytesPerSample(3);
    RenderBuffer tooFewSamples;
    Prepare(tooFewSamples, PixelArray::kXRGB, 1, 4, 2);
    tooFewSamples.SetSamplesPerPixel(3);
    for (RenderBuffer* buffer : {&fourSamples, &threeByteSamples, &tooFewSamples}) {
        PlaneLayout layout;
        image_.LayoutFromPixelArray(*buffer, layout);
        EXPECT_EQ(layout.kind, PlaneLayout::kNone);
        EXPECT_EQ(layout.plane[0], nullptr);
    }
}

TEST_F(RenderLayoutTest, RotationTurnsStepsAndMovesPlanesToTheRightCorner) {
    // 4 columns, 3 rows, column step 6, row step 100, over a buffer at address 1000.
    auto* base = reinterpret_cast<uint8_t*>(uintptr_t(1000));
    struct Case {
        int32_t degrees;
        int32_t columnStep, rowStep, rows, columns;
        ptrdiff_t move;
    };
    // clang-format off
    const Case cases[] = {
        {0, 6, 100, 3, 4, 0},        {45, 6, 100, 3, 4, 0},      {90, 100, -6, 4, 3, 18},
        {-270, 100, -6, 4, 3, 18},   {180, -6, -100, 3, 4, 218}, {-180, -6, -100, 3, 4, 218},
        {270, -100, 6, 4, 3, 200},   {-90, -100, 6, 4, 3, 200},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << " degrees");
        PlaneLayout layout;
        layout.kind = PlaneLayout::kThreePlanes;
        layout.columnStep = 6;
        layout.rowStep = 100;
        layout.rows = 3;
        layout.columns = 4;
        layout.plane[0] = base;
        layout.plane[1] = base + 2;
        PlaneLayout planesOnly = layout;
        image_.RotateLayout(layout, c.degrees);
        EXPECT_EQ(layout.columnStep, c.columnStep);
        EXPECT_EQ(layout.rowStep, c.rowStep);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.plane[0], base + c.move);
        EXPECT_EQ(layout.plane[1], base + 2 + c.move);
        EXPECT_EQ(layout.plane[2], nullptr) << "a plane without an address stays without one";

        image_.RotateLayoutPlanes(planesOnly, c.degrees);
        EXPECT_EQ(planesOnly.columnStep, 6);
        EXPECT_EQ(planesOnly.rowStep, 100);
        EXPECT_EQ(planesOnly.rows, c.rows);
        EXPECT_EQ(planesOnly.plane[0], base + c.move);
    }
}

TEST_F(RenderLayoutTest, TheColourLayerSeesThreeChannelsInFourSamplePixels) {
    uint8_t pixels[64] = {};
    PlaneLayout layout;
    layout.kind = PlaneLayout::kFourSamplePixels;
    layout.bitsPerSample = 16;
    layout.columnStep = 8;
    layout.rowStep = -32;
    layout.rows = 2;
    layout.columns = 4;
    layout.plane[0] = pixels + 36;
    layout.plane[1] = pixels + 34;
    layout.plane[2] = pixels + 32;
    ColorPixelLayout colour{};
    image_.ToColorLibraryLayout(layout, colour);
    EXPECT_EQ(colour.sampleType, kColorSample16);
    EXPECT_EQ(colour.channels, 3);
    EXPECT_EQ(colour.pixelStep, 8);
    EXPECT_EQ(colour.rowStep, -32);
    EXPECT_EQ(colour.columns, 4);
    EXPECT_EQ(colour.rows, 2);
    EXPECT_EQ(colour.channel[0], pixels + 36);
    EXPECT_EQ(colour.channel[2], pixels + 32);
    EXPECT_EQ(colour.channel[3], nullptr);
    layout.kind = PlaneLayout::kOnePlane;
    layout.bitsPerSample = 8;
    image_.ToColorLibraryLayout(layout, colour);
    EXPECT_EQ(colour.sampleType, kColorSample8);
    EXPECT_EQ(colour.channels, 1);
}

TEST(SplitIntoStripsTest, StripsShareTheRowsEvenly) {
    struct Case {
        uint32_t total, limit;
        StripSplit want;  // full, count, rows, last rows
    };
    // clang-format off
    const Case cases[] = {
        {1000, 300, {4, 4, 250, 0}}, {1001, 300, {3, 4, 252, 245}}, {300, 300, {1, 1, 300, 0}},
        {600, 300, {2, 2, 300, 0}},  {601, 301, {2, 3, 202, 197}},  {5, 2, {2, 3, 2, 1}},
        {3, 2, {1, 2, 2, 1}},        {1, 2, {1, 1, 1, 0}},          {7, 1, {3, 4, 2, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " rows, limit " << c.limit);
        const StripSplit got = SplitIntoStrips(c.total, c.limit);
        EXPECT_EQ(got.full, c.want.full);
        EXPECT_EQ(got.count, c.want.count);
        EXPECT_EQ(got.rows, c.want.rows);
        EXPECT_EQ(got.lastRows, c.want.lastRows);
        EXPECT_EQ(uint64_t(got.full) * got.rows + got.lastRows, c.total) << "every row in exactly one strip";
    }
}

}  // namespace
