// The geometry of exports: the four scaling modes with the 2 % rule, percent 100, fit and pad
// of 3:2 into a square, the 18000-pixel limit, and strips of at most 20 MiB.
#include <gtest/gtest.h>

#include "camera_images/export/ExportGeometry.h"

using namespace PictavelCore;

namespace {

struct Case {
    const char* name;
    int32_t mode;
    PTRect crop, image;
    int32_t percent, boxWidth, boxHeight;
    int32_t status;
    int32_t numerator, denominator;
    PTRect scaledSource, output, margins, scaledImage;
};

TEST(ExportGeometry, ScalingModes) {
    const PTRect full3x2(0, 0, 2999, 1999);
    const PTRect square(0, 0, 999, 999);
    const Case cases[] = {
        {"percent 100 is no scaling", 0, full3x2, full3x2, 100, 0, 0, 2821, 1, 1, {}, {}, {}, {}},
        {"percent 50 of a crop", 0, PTRect(10, 20, 109, 219), square, 50, 0, 0, 0, 50, 100, PTRect(5, 10, 54, 109),
         PTRect(5, 10, 54, 109), PTRect(), PTRect(0, 0, 499, 499)},
        {"percent 33: equal ratios go by the width", 0, full3x2, full3x2, 33, 0, 0, 0, 990, 3000,
         PTRect(0, 0, 989, 659), PTRect(0, 0, 989, 659), PTRect(), PTRect(0, 0, 989, 659)},
        {"fill 3:2 into a square: the height ratio covers it", 1, full3x2, full3x2, 100, 1000, 1000, 0, 1000, 2000,
         PTRect(250, 0, 1249, 999), PTRect(250, 0, 1249, 999), PTRect(), PTRect(0, 0, 1499, 999)},
        {"fit 3:2 into a square", 2, full3x2, full3x2, 100, 1000, 1000, 0, 1000, 3000, PTRect(0, 0, 999, 665),
         PTRect(0, 0, 999, 665), PTRect(), PTRect(0, 0, 999, 665)},
        {"fit and pad 3:2 into a square", 3, full3x2, full3x2, 100, 1000, 1000, 0, 1000, 3000,
         PTRect(0, 0, 999, 665), PTRect(0, -167, 999, 832), PTRect(0, 167, 0, 167), PTRect(0, 0, 999, 665)},
        // 1015 / 1000 in binary is a little under 1.015: the scaled side truncates to 1014.
        {"fit: ratios 1.5 % apart are decided by the width ratio", 2, square, square, 100, 1000, 1015, 0, 1015, 1000,
         PTRect(0, 0, 1013, 1013), PTRect(0, 0, 1013, 1013), PTRect(), PTRect(0, 0, 1013, 1013)},
        {"fit: ratios 3 % apart use the smaller one", 2, square, square, 100, 1000, 1030, 0, 1000, 1000,
         PTRect(0, 0, 999, 999), PTRect(0, 0, 999, 999), PTRect(), PTRect(0, 0, 999, 999)},
        {"fill: a crop centred and kept inside the scaled image", 1, PTRect(2500, 0, 2999, 499), full3x2, 100, 200,
         200, 0, 200, 500, PTRect(1000, 0, 1199, 199), PTRect(1000, 0, 1199, 199), PTRect(), PTRect(0, 0, 1199, 799)},
        {"a box of no width", 2, full3x2, full3x2, 100, 0, 1000, 2807, 1, 1, {}, {}, {}, {}},
        {"a crop of negative size", 3, PTRect(10, 10, 5, 20), full3x2, 100, 100, 100, 2807, 1, 1, {}, {}, {}, {}},
        {"an unknown mode", 4, full3x2, full3x2, 50, 100, 100, 2807, 1, 1, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportScaling out;
        ASSERT_EQ(ExportGeometry::Scale(c.mode, c.crop, c.image, c.percent, c.boxWidth, c.boxHeight, out), c.status);
        if (c.status) continue;
        EXPECT_EQ(out.numerator, c.numerator);
        EXPECT_EQ(out.denominator, c.denominator);
        EXPECT_DOUBLE_EQ(out.scale, double(c.numerator) / c.denominator);
        EXPECT_EQ(out.scaledSource, c.scaledSource);
        EXPECT_EQ(out.output, c.output);
        EXPECT_EQ(out.margins, c.margins);
        EXPECT_EQ(out.scaledImage, c.scaledImage);
    }
}

TEST(ExportGeometry, PaddedOutputIsTheWholeBox) {
    ExportScaling out;
    ASSERT_EQ(ExportGeometry::ScaleToFitAndPad(PTRect(0, 0, 1999, 2999), PTRect(0, 0, 1999, 2999), 1000, 1000, out), 0);
    EXPECT_EQ(out.output.Width(), 1000);
    EXPECT_EQ(out.output.Height(), 1000);
    EXPECT_EQ(out.margins.left + out.scaledSource.Width() + out.margins.right, 1000);
    EXPECT_EQ(out.margins.top + out.scaledSource.Height() + out.margins.bottom, 1000);
    EXPECT_EQ(out.margins.left, 167);
}

// Odd sizes, where the picture's centre is a truncated point, and thin pictures whose short
// side scales below one pixel: the written picture is never empty and lies inside the scaled
// image in every mode, and with padding the margins are never negative and make every line
// and column exactly the box. Sizes the writers met wrongly come first.
TEST(ExportGeometry, EveryPictureFitsItsBoxAndTheScaledImage) {
    auto check = [](int32_t w, int32_t h, int32_t boxWidth, int32_t boxHeight) {
        const PTRect image(0, 0, w - 1, h - 1);
        for (int32_t mode : {1, 2, 3}) {
            ExportScaling out;
            if (ExportGeometry::Scale(mode, image, image, 100, boxWidth, boxHeight, out) != 0) return false;
            const PTRect& s = out.scaledSource;
            if (s.Width() < 1 || s.Height() < 1 || s.left < 0 || s.top < 0 || s.right > out.scaledImage.right ||
                s.bottom > out.scaledImage.bottom)
                return false;
            if (mode != 3) continue;
            const PTRect& m = out.margins;
            if (m.left < 0 || m.top < 0 || m.right < 0 || m.bottom < 0) return false;
            if (m.left + s.Width() + m.right != boxWidth || m.top + s.Height() + m.bottom != boxHeight) return false;
            if (out.output.Width() != boxWidth || out.output.Height() != boxHeight) return false;
        }
        return true;
    };
    const int32_t reported[][4] = {{1001, 667, 640, 480},  {1001, 667, 300, 300}, {1001, 667, 500, 499},
                                   {1001, 667, 1000, 1000}, {17, 16, 300, 300},    {159, 119, 100, 100}};
    for (const auto& r : reported) EXPECT_TRUE(check(r[0], r[1], r[2], r[3])) << r[0] << "x" << r[1] << " into " << r[2] << "x" << r[3];
    // Every picture of 1..40 by 1..40 into boxes of odd and even sides over the same range
    // (all box sizes as well would take seconds under the sanitizers).
    const int32_t sides[] = {1, 2, 3, 8, 15, 16, 17, 31, 40};
    int failures = 0;
    for (int32_t w = 1; w <= 40; ++w)
        for (int32_t h = 1; h <= 40; ++h)
            for (int32_t bw : sides)
                for (int32_t bh : sides)
                    if (!check(w, h, bw, bh) && ++failures <= 5)
                        ADD_FAILURE() << w << "x" << h << " into " << bw << "x" << bh;
    EXPECT_EQ(failures, 0);
}

TEST(ExportGeometry, EighteenThousandPixelsAreTheLimit) {
    const PTRect image(0, 0, 5999, 5999);
    for (int32_t side : {18000, 18001}) {
        ExportScaling out;
        ASSERT_EQ(ExportGeometry::ScaleToFill(image, image, side, side, out), 0);
        EXPECT_EQ(out.output, PTRect(0, 0, side - 1, side - 1));
        EXPECT_EQ(ExportGeometry::TooLarge(out.output), side > 18000) << side;
    }
    EXPECT_TRUE(ExportGeometry::TooLarge(PTRect(0, 0, 99, 18000)));
    EXPECT_FALSE(ExportGeometry::TooLarge(PTRect(0, 0, 17999, 17999)));
}

TEST(ExportGeometry, StripsOfAtMostTwentyMebibytes) {
    struct StripCase {
        const char* name;
        PTRect rect;
        int32_t bytes, samples;
        bool scaling;
        double scale;
        int32_t count, rows;
    };
    const StripCase cases[] = {
        {"6000 x 4000 16-bit RGB", PTRect(0, 0, 5999, 3999), 2, 3, false, 1.0, 7, 572},
        {"a small picture is one strip", PTRect(0, 0, 639, 479), 1, 3, false, 1.0, 1, 480},
        {"exactly 20 MiB", PTRect(0, 0, 4095, 5119), 1, 1, false, 1.0, 1, 5120},
        {"one row more than 20 MiB", PTRect(0, 0, 4095, 5120), 1, 1, false, 1.0, 2, 2561},
        {"scaled copies count", PTRect(0, 0, 2999, 1999), 2, 3, true, 0.5, 4, 250},
        {"rows in output rows", PTRect(0, 0, 999, 999), 1, 1, true, 3.0, 1, 3000},
        {"18000 square at the limit passes 2^32 bytes", PTRect(0, 0, 17999, 17999), 2, 3, true, 1.0, 279, 65},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportStrips s = ExportGeometry::Strips(c.rect, c.bytes, c.samples, c.scaling, c.scale);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.rowsPerStrip, c.rows);
        EXPECT_LE(s.bytes, int64_t(c.count) * ExportGeometry::kMaxStripBytes);
        EXPECT_GT(s.bytes, int64_t(c.count - 1) * ExportGeometry::kMaxStripBytes);
    }
}

}  // namespace
