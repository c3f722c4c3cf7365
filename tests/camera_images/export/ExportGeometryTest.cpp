// The geometry of exports: the four scaling modes, percent 100, fit and pad of 3:2 into a
// square, exact scaled sides over a sweep of pictures, crops and boxes, the 18000-pixel
// limit, and strips of at most 20 MiB.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
        {"fit and pad 3:2 into a square", 3, full3x2, full3x2, 100, 1000, 1000, 0, 1000, 3000, PTRect(0, 0, 999, 665),
         PTRect(0, -167, 999, 832), PTRect(0, 167, 0, 167), PTRect(0, 0, 999, 665)},
        // Ratios a little apart still choose as they compare: fill covers the box, fit stays in it.
        {"fill: ratios 1.5 % apart, the larger covers the box", 1, square, square, 100, 1000, 1015, 0, 1015, 1000,
         PTRect(7, 0, 1006, 1014), PTRect(7, 0, 1006, 1014), PTRect(), PTRect(0, 0, 1014, 1014)},
        {"fit: ratios 1.5 % apart, the smaller fits", 2, square, square, 100, 1000, 1015, 0, 1000, 1000,
         PTRect(0, 0, 999, 999), PTRect(0, 0, 999, 999), PTRect(), PTRect(0, 0, 999, 999)},
        // 503 / 1001 in binary is a little under the ratio: a side scaled in floating point
        // came out one pixel short of the box.
        {"fit 1001 x 667 into 503 x 400", 2, PTRect(0, 0, 1000, 666), PTRect(0, 0, 1000, 666), 100, 503, 400, 0, 503,
         1001, PTRect(0, 0, 502, 334), PTRect(0, 0, 502, 334), PTRect(), PTRect(0, 0, 502, 334)},
        {"fill 1001 x 667 into 503 x 300", 1, PTRect(0, 0, 1000, 666), PTRect(0, 0, 1000, 666), 100, 503, 300, 0, 503,
         1001, PTRect(0, 17, 502, 316), PTRect(0, 17, 502, 316), PTRect(), PTRect(0, 0, 502, 334)},
        {"pad 1001 x 667 into 503 x 400", 3, PTRect(0, 0, 1000, 666), PTRect(0, 0, 1000, 666), 100, 503, 400, 0, 503,
         1001, PTRect(0, 0, 502, 334), PTRect(0, -32, 502, 367), PTRect(0, 32, 0, 33), PTRect(0, 0, 502, 334)},
        {"fill: a crop centred and kept inside the scaled image", 1, PTRect(2500, 0, 2999, 499), full3x2, 100, 200, 200,
         0, 200, 500, PTRect(1000, 0, 1199, 199), PTRect(1000, 0, 1199, 199), PTRect(), PTRect(0, 0, 1199, 799)},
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

// What each mode promises, for a crop of w x h (at the right and bottom edge of its image when
// `inset`, so the scaled crop's centre lies near the scaled image's edge) into a W x H box:
// fill writes exactly the box and the scaled crop covers it, matching one side; fit matches
// one side and keeps the other, rounded down, within the box; pad writes exactly the box with
// fit's picture, the margins making up the rest, the odd pixel right and below. Every written
// picture lies inside the scaled image. Empty when all hold, else what failed.
std::string BrokenPromise(int64_t w, int64_t h, int32_t boxWidth, int32_t boxHeight, int32_t inset) {
    const PTRect image(0, 0, int32_t(w + inset - 1), int32_t(h + inset - 1));
    const PTRect crop(inset, inset, int32_t(w + inset - 1), int32_t(h + inset - 1));
    ExportScaling fill, fit, pad;
    if (ExportGeometry::ScaleToFill(crop, image, boxWidth, boxHeight, fill) != 0 ||
        ExportGeometry::ScaleToFit(crop, image, boxWidth, boxHeight, fit) != 0 ||
        ExportGeometry::ScaleToFitAndPad(crop, image, boxWidth, boxHeight, pad) != 0)
        return "refused";
    const auto inside = [](const ExportScaling& out) {
        const PTRect& s = out.scaledSource;
        return s.left >= 0 && s.top >= 0 && s.right <= out.scaledImage.right && s.bottom <= out.scaledImage.bottom;
    };
    // The exact scaled side, rounded down: side x numerator / denominator.
    const auto scaled = [](int64_t side, const ExportScaling& out) { return side * out.numerator / out.denominator; };
    const int64_t fillW = scaled(w, fill), fillH = scaled(h, fill);
    if (fill.output != fill.scaledSource || fill.output.Width() != boxWidth || fill.output.Height() != boxHeight)
        return "fill does not write the box";
    if (fillW < boxWidth || fillH < boxHeight || (fillW != boxWidth && fillH != boxHeight) || !inside(fill))
        return "fill does not cover the box matching one side";
    const PTRect& f = fit.scaledSource;
    if (f.Width() > boxWidth || f.Height() > boxHeight || (f.Width() != boxWidth && f.Height() != boxHeight))
        return "fit passes the box or touches it nowhere";
    // The side that does not match is the scaled side rounded down (1 for a picture that thin).
    const bool widthMatches = f.Width() == boxWidth && scaled(w, fit) == boxWidth;
    const int64_t other = widthMatches ? f.Height() : f.Width(), exact = scaled(widthMatches ? h : w, fit);
    if (other != std::max<int64_t>(exact, 1) || fit.output != f || !inside(fit))
        return "fit's other side is not the scaled side";
    const PTRect& p = pad.scaledSource;
    const PTRect& m = pad.margins;
    if (p.Width() != f.Width() || p.Height() != f.Height() || !inside(pad)) return "pad's picture is not fit's";
    if (pad.output.Width() != boxWidth || pad.output.Height() != boxHeight ||
        m.left + p.Width() + m.right != boxWidth || m.top + p.Height() + m.bottom != boxHeight)
        return "pad's picture does not meet its margins";
    if (m.left < 0 || m.top < 0 || m.right - m.left < 0 || m.right - m.left > 1 || m.bottom - m.top < 0 ||
        m.bottom - m.top > 1)
        return "pad's margins are not shared";
    return std::string();
}

// Sizes the writers met wrongly, every picture of 1..40 by 1..40 into boxes of odd and even
// sides over the same range, and camera-sized pictures into boxes of 1 to 600 pixels (all
// box sizes as well would take seconds under the sanitizers).
TEST(ExportGeometry, ScaledSidesAreExactInEveryMode) {
    int failures = 0;
    const auto check = [&](int64_t w, int64_t h, int32_t bw, int32_t bh, int32_t inset) {
        const std::string broken = BrokenPromise(w, h, bw, bh, inset);
        if (!broken.empty() && ++failures <= 5)
            ADD_FAILURE() << w << "x" << h << " (inset " << inset << ") into " << bw << "x" << bh << ": " << broken;
    };
    const int32_t reported[][4] = {{1001, 667, 503, 400}, {1001, 667, 503, 300}, {1001, 667, 640, 480},
                                   {1001, 667, 300, 300}, {1001, 667, 500, 499}, {1001, 667, 1000, 1000},
                                   {17, 16, 300, 300},    {159, 119, 100, 100}};
    for (const auto& r : reported) check(r[0], r[1], r[2], r[3], 0);
    const int32_t sides[] = {1, 2, 3, 8, 15, 16, 17, 31, 40};
    for (int64_t w = 1; w <= 40; ++w)
        for (int64_t h = 1; h <= 40; ++h)
            for (int32_t bw : sides)
                for (int32_t bh : sides) check(w, h, bw, bh, int32_t((w + h) % 3));
    const int64_t cameras[][2] = {{1001, 667}, {667, 1001}, {3000, 2000}, {4095, 3071}, {6000, 4000}};
    for (const auto& c : cameras)
        for (int32_t bw = 1; bw <= 600; bw += 13)
            for (int32_t bh = 1; bh <= 600; bh += 11) check(c[0], c[1], bw, bh, bw % 2);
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
