// The arithmetic that widens a template along one axis: what grows pushes what stands behind it
// on its row, columns grow together, groups grow round what they hold, spare gaps are used
// before anything moves, and the parent's needed extent counts only what moved.
#include <gtest/gtest.h>

#include <vector>

#include "ui/mfc/TemplateFlow.h"

namespace {

using TethrixUi::FlowAlongAxis;
using TethrixUi::FlowBox;

FlowBox Box(int32_t start, int32_t end, int32_t crossStart, int32_t crossEnd, int32_t need = 0,
            bool container = false) {
    FlowBox box;
    box.start = start;
    box.end = end;
    box.crossStart = crossStart;
    box.crossEnd = crossEnd;
    box.need = need;
    box.container = container;
    return box;
}

TEST(TemplateFlow, AGrownBoxPushesItsRowOnlyAndThePartnerKeepsItsGap) {
    // Row 1: label, field, button; row 2: a field of its own.
    std::vector<FlowBox> boxes = {Box(10, 100, 0, 16, 30), Box(104, 300, 0, 16), Box(310, 380, 0, 16),
                                  Box(104, 300, 30, 46)};
    EXPECT_EQ(FlowAlongAxis(boxes, 400), 380 + 30 + 12);
    EXPECT_EQ(boxes[0].grow, 30);
    EXPECT_EQ(boxes[1].shift, 30);
    EXPECT_EQ(boxes[2].shift, 30);
    EXPECT_EQ(boxes[3].shift, 0);
}

TEST(TemplateFlow, AColumnGrowsTogetherSoItsRowsStayAligned) {
    std::vector<FlowBox> boxes = {Box(10, 100, 0, 16, 12), Box(104, 200, 0, 16), Box(10, 100, 30, 46),
                                  Box(104, 200, 30, 46)};
    FlowAlongAxis(boxes, 400);
    EXPECT_EQ(boxes[2].grow, 12);
    EXPECT_EQ(boxes[1].shift, 12);
    EXPECT_EQ(boxes[3].shift, 12);
}

TEST(TemplateFlow, AGroupGrowsRoundWhatItHoldsAndPushesWhatStandsBehindIt) {
    std::vector<FlowBox> boxes = {Box(0, 200, 0, 100, 0, true), Box(10, 150, 20, 40, 80), Box(220, 300, 10, 30)};
    EXPECT_EQ(FlowAlongAxis(boxes, 320), 300 + 30 + 12);
    // The inner box now ends at 230 and keeps a gap of 12 to the group's edge: 242.
    EXPECT_EQ(boxes[0].grow, 42);
    // Of the group's growth, the gap of 20 to the box behind it spares 12.
    EXPECT_EQ(boxes[2].shift, 30);
}

TEST(TemplateFlow, SpareRoomInTheGapIsUsedBeforeAnythingMoves) {
    std::vector<FlowBox> boxes = {Box(0, 50, 0, 16, 20), Box(100, 150, 0, 16)};
    FlowAlongAxis(boxes, 200);
    EXPECT_EQ(boxes[1].shift, 0);
    boxes = {Box(0, 50, 0, 16, 60), Box(100, 150, 0, 16)};
    FlowAlongAxis(boxes, 200);
    EXPECT_EQ(boxes[1].shift, 18);  // 50 + 60 + the least gap of 8
}

TEST(TemplateFlow, NothingShortNeedsNothingOfTheParent) {
    std::vector<FlowBox> boxes = {Box(0, 500, 0, 16), Box(0, 50, 20, 36)};
    EXPECT_EQ(FlowAlongAxis(boxes, 100), 0);
    EXPECT_EQ(boxes[0].shift + boxes[0].grow + boxes[1].shift + boxes[1].grow, 0);
}

}  // namespace
