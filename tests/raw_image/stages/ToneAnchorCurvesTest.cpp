// The integer tone curves of the family-2 develop on small cases worked out by hand: anchors,
// sampling, the lagging segment walk, the slope limit and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raw_image/stages/ToneAnchorCurves.h"

using namespace TethrixSdk;

namespace {

TEST(ToneAnchorCurves, AnchorsAroundTheReference)
{
    ToneAnchors anchors;
    ASSERT_EQ(PlaceToneAnchors(0, 2568, 3612, 2568, 300, 1, 3613, anchors), 0u);
    EXPECT_EQ(std::vector<int32_t>(anchors.x, anchors.x + 5), (std::vector<int32_t>{0, 2268, 2568, 2868, 3612}));
    // y1 = max(2568 - 300, 642); y3 = 2568 + min(300, (3 x 1044 + 2) / 4 = 783).
    EXPECT_EQ(std::vector<int32_t>(anchors.y, anchors.y + 5), (std::vector<int32_t>{0, 2268, 2568, 2868, 3612}));
    // Near the white end the spread is cut to the room that is left.
    ASSERT_EQ(PlaceToneAnchors(0, 3500, 3612, 3500, 300, 1, 3613, anchors), 0u);
    EXPECT_EQ(anchors.x[3], 3556);
    EXPECT_EQ(anchors.y[3], 3500 + (3 * 112 + 2) / 4);
    // A reference outside black..white is a fault, and is moved 200 inside all the same.
    EXPECT_EQ(PlaceToneAnchors(100, 50, 400, 80, 10, 1, 500, anchors), 0x6F1Au);
    EXPECT_EQ(anchors.x[2], 300);
    EXPECT_EQ(PlaceToneAnchors(100, 450, 400, 80, 10, 1, 500, anchors), 0x6F1Au);
    EXPECT_EQ(anchors.x[2], 200);
}

TEST(ToneAnchorCurves, SamplingAndTheSegmentWalk)
{
    const int32_t xs[2] = {0, 10}, ys[2] = {0, 100};
    std::vector<int32_t> out(11);
    ASSERT_EQ(SampleCurve(xs, ys, 2, 0, 10, 11, out.data()), 0u);
    // Positions (5 + 10 i) / 11: 0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9.
    EXPECT_EQ(out, (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 50, 60, 70, 80, 90}));
    EXPECT_EQ(SampleCurve(xs, ys, 2, 10, 0, 11, out.data()), 0x6F1Au);
    EXPECT_EQ(SampleCurve(xs, ys, 2, 0, 10, 0, out.data()), 0x6F1Au);

    // The segment moves on by one a position: a jump over two segments is evaluated on the next
    // segment, extended.
    const int32_t px[4] = {0, 1, 2, 3}, py[4] = {0, 10, 10, 40};
    const int32_t positions[3] = {0, 3, 3};
    int32_t values[3];
    EvaluateCurve(px, py, 4, positions, values, 3);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 10);
    EXPECT_EQ(values[2], 40);
    // Below the first point and above the last, the end values; coincident points take the later.
    const int32_t outside[3] = {-5, 9, 20};
    const int32_t cx[3] = {0, 5, 5}, cy[3] = {7, 8, 9};
    EvaluateCurve(cx, cy, 3, outside, values, 3);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[2], 9);
}

TEST(ToneAnchorCurves, MainAndContrastCurves)
{
    std::vector<int32_t> curve(3613);
    ASSERT_EQ(BuildToneCurve(0, 2568, 3612, 2568, 300, 1, 3613, curve.data()), 0u);
    // The last sample lies at (1806 + 3612 x 3612) / 3613 = 3611.
    EXPECT_EQ(curve.front(), 0);
    EXPECT_EQ(curve.back(), 3611);
    EXPECT_NEAR(curve[2568], 2568, 2);
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));

    std::vector<int32_t> contrast(3613);
    ASSERT_EQ(BuildContrastCurve(2568, 300, 1, 3613, contrast.data()), 0u);
    EXPECT_NEAR(contrast[2568], 2568, 1);
    EXPECT_EQ(contrast.front(), 0);
    EXPECT_EQ(contrast.back(), 3611);

    // A reference above the level: no segment of the main curve rises steeper than 10.
    ASSERT_EQ(BuildToneCurve(0, 3000, 3612, 400, 300, 1, 3613, curve.data()), 0u);
    for (size_t x = 1; x < curve.size(); ++x) ASSERT_LE(curve[x] - curve[x - 1], 11) << x;
    // Control points that fall together are a fault.
    EXPECT_EQ(BuildToneCurve(0, 0, 3612, 2568, 300, 1, 3613, curve.data()), 0x6F1Au);
    EXPECT_EQ(BuildToneCurve(0, 5000, 3612, 2568, 300, 1, 3613, curve.data()), 0x6F1Au);
}

}  // namespace
