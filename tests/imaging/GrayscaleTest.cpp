// RGB to one grayscale channel: the weighted sum in floating point, truncated, and the shifts
// between sample types.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"

namespace {

using PictavelCore::ColorEngine;

// One pixel as three separate samples and one destination sample, of the given types.
struct Pixel {
    uint16_t source[3];
    uint16_t destination = 0xABCD;

    ColorPixelLayout Source(int32_t type) {
        ColorPixelLayout layout{type, 1, 1, 2, 2, 3, {}};
        for (int k = 0; k < 3; ++k) layout.channel[k] = reinterpret_cast<uint8_t*>(&source[k]);
        if (type == kColorSample8) {
            for (int k = 0; k < 3; ++k) *layout.channel[k] = uint8_t(source[k]);  // little-endian low byte
        }
        return layout;
    }
    ColorPixelLayout Destination(int32_t type) {
        return ColorPixelLayout{type, 1, 1, 2, 2, 1, {reinterpret_cast<uint8_t*>(&destination)}};
    }
    uint32_t Result(int32_t type) const { return type == kColorSample8 ? (destination & 0xFF) : destination; }
};

uint32_t Gray(uint16_t r, uint16_t g, uint16_t b, int32_t from, int32_t to, bool firstOnly = false) {
    Pixel pixel{{r, g, b}};
    ColorEngine::RGBColorToGrayscale(pixel.Source(from), pixel.Destination(to), firstOnly);
    return pixel.Result(to);
}

int CodeOf(const ColorPixelLayout& source, const ColorPixelLayout& destination) {
    try {
        ColorEngine::RGBColorToGrayscale(source, destination, false);
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetOrigin(), "ColorEngine::RGBColorToGrayscale");
        return error->GetCode();
    }
    return 0;
}

TEST(GrayscaleTest, WeightedSumIsTruncatedAndShiftedBetweenSampleTypes) {
    struct Case {
        uint16_t r, g, b;
        int32_t from, to;
        bool firstOnly;
        uint32_t want;
    };
    const Case cases[] = {
        {100, 150, 200, 1, 1, false, 140},  // 29.9 + 88.05 + 22.8 = 140.75
        {100, 150, 200, 1, 1, true, 100},
        {100, 150, 200, 1, 5, false, 140u << 8},
        {100, 150, 200, 1, 4, false, 140u << 4},
        {1, 1, 1, 1, 1, false, 0},  // 0.299 + 0.587 + 0.114 falls just short of 1
        {65535, 65535, 65535, 5, 5, false, 65534},
        {65535, 65535, 65535, 5, 1, false, 65534u >> 8},
        {65535, 65535, 65535, 5, 4, false, 65534u >> 4},
        {4095, 0, 0, 4, 4, true, 4095},
        {4095, 0, 0, 4, 5, true, 4095u << 4},
        {4095, 0, 0, 4, 1, true, 4095u >> 4},
        {1000, 2000, 3000, 5, 5, false, 1000 * 299 / 1000 + 2000 * 587 / 1000 + 3000 * 114 / 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gray(c.r, c.g, c.b, c.from, c.to, c.firstOnly), c.want)
            << c.r << "," << c.g << "," << c.b << " type " << c.from << " to " << c.to;
    }
}

TEST(GrayscaleTest, RowsAndPixelStepsAreFollowed) {
    // Two rows of two pixels, interleaved RGBx at 8 bits, into a bottom-up destination.
    uint8_t source[2][8] = {{10, 20, 30, 0, 100, 150, 200, 0}, {255, 255, 255, 0, 0, 0, 0, 0}};
    uint8_t destination[2][2] = {};
    ColorPixelLayout in{kColorSample8, 2, 2, 4, 8, 3, {&source[0][0], &source[0][1], &source[0][2]}};
    ColorPixelLayout out{kColorSample8, 2, 2, 1, -2, 1, {&destination[1][0]}};
    ColorEngine::RGBColorToGrayscale(in, out, false);
    EXPECT_EQ(destination[1][0], 18);  // 2.99 + 11.74 + 3.42
    EXPECT_EQ(destination[1][1], 140);
    EXPECT_EQ(destination[0][0], 255);
    EXPECT_EQ(destination[0][1], 0);
}

TEST(GrayscaleTest, OtherShapesAndTypePairsAreRefusedWith1727) {
    Pixel pixel{{1, 2, 3}};
    uint8_t spare[4] = {};
    ColorPixelLayout fourChannels = pixel.Source(1);
    fourChannels.channels = 4;
    fourChannels.channel[3] = spare;
    ColorPixelLayout threeOut = pixel.Source(1);
    ColorPixelLayout wider = pixel.Destination(1);
    wider.columns = 2;
    ColorPixelLayout noAddress = pixel.Destination(1);
    noAddress.channel[0] = nullptr;
    EXPECT_EQ(CodeOf(fourChannels, pixel.Destination(1)), 1727);
    EXPECT_EQ(CodeOf(pixel.Source(1), threeOut), 1727);
    EXPECT_EQ(CodeOf(pixel.Source(1), wider), 1727);
    EXPECT_EQ(CodeOf(pixel.Source(1), noAddress), 1727);
    EXPECT_EQ(pixel.destination, 0xABCD) << "nothing written by a refusal";
    for (int32_t from : {0, 1, 2, 3, 4, 5, 6}) {
        for (int32_t to : {0, 1, 2, 3, 4, 5, 6}) {
            const bool known = (from == 1 || from == 4 || from == 5) && (to == 1 || to == 4 || to == 5);
            EXPECT_EQ(CodeOf(pixel.Source(from), pixel.Destination(to)), known ? 0 : 1727) << from << " to " << to;
        }
    }
}

}  // namespace
