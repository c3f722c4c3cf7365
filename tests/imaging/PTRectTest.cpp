#include <gtest/gtest.h>

#include <climits>

#include "foundation/PTRect.h"

using PictavelCore::PTRect;

namespace {

TEST(PTRect, TheAllZeroRectangleIsEmptyAndOneByOne) {
    EXPECT_TRUE(PTRect().IsEmpty());
    EXPECT_EQ(PTRect().Width(), 1);
    const PTRect single(10, 20, 10, 20);
    EXPECT_FALSE(single.IsEmpty());
    EXPECT_EQ(single.Width(), 1);
    EXPECT_EQ(single.Height(), 1);
    PTRect cleared = single;
    cleared.SetEmpty();
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_NE(cleared, single);
}

TEST(PTRect, ContainsItsEdgesInclusively) {
    const PTRect r(2, 3, 5, 7);
    EXPECT_TRUE(r.Contains(2, 3));
    EXPECT_TRUE(r.Contains(5, 7));
    EXPECT_FALSE(r.Contains(6, 7));
    EXPECT_FALSE(r.Contains(5, 8));
    EXPECT_FALSE(r.Contains(1, 3));
    EXPECT_FALSE(r.Contains(2, 2));
}

TEST(PTRect, CenterOnKeepsTheSize) {
    struct Case {
        PTRect rect;
        int32_t x, y;
        PTRect expected;
    };
    const Case cases[] = {
        {{0, 0, 4, 3}, 100, 50, {98, 48, 102, 51}},  // 5 x 4
        {{7, 7, 7, 7}, -3, 9, {-3, 9, -3, 9}},
        {{0, 0, 9, 9}, 0, 0, {-5, -5, 4, 4}},
    };
    for (const Case& c : cases) {
        PTRect r = c.rect;
        r.CenterOn(c.x, c.y);
        EXPECT_EQ(r, c.expected) << c.x << "," << c.y;
    }
}

TEST(PTRect, ConstrainToMovesInsideOrClipsRightAndBottom) {
    struct Case {
        PTRect rect, bounds, expected;
    };
    const Case cases[] = {
        {{-5, -5, 14, 14}, {0, 0, 9, 9}, {0, 0, 9, 9}},
        {{5, 5, 9, 9}, {0, 0, 99, 99}, {5, 5, 9, 9}},
        {{-3, -2, 1, 2}, {0, 0, 99, 99}, {0, 0, 4, 4}},
        {{90, 95, 109, 104}, {0, 0, 99, 99}, {90, 95, 99, 99}},
    };
    for (const Case& c : cases) {
        PTRect r = c.rect;
        r.ConstrainTo(c.bounds);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(PTRect, MoveToOriginKeepsTheSize) {
    PTRect r(30, 40, 39, 44);
    r.MoveToOrigin();
    EXPECT_EQ(r, PTRect(0, 0, 9, 4));
}

// Rectangles read from files can be anything; the arithmetic must stay defined.
TEST(PTRect, ExtremeCoordinatesDoNotOverflow) {
    const PTRect huge(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(huge.Width(), int64_t(UINT32_MAX) + 1);
    PTRect r = huge;
    r.MoveToOrigin();
    r.CenterOn(INT32_MAX, INT32_MIN);
    r.ConstrainTo(PTRect(0, 0, 9, 9));
    EXPECT_EQ(r.right, 9);
}

}  // namespace
