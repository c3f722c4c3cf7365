// The resizable layout: anchors and the item resizer as pure arithmetic, and applied to widgets.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include "tests/ui/support/UiSandbox.h"
#include "ui/controls/Anchor.h"
#include "ui/controls/CDlgItemResizer.h"
#include "ui/controls/CResizableDialog.h"

namespace {

using namespace TethrixUi;

struct AnchorCase {
    Anchor topLeft;
    Anchor bottomRight;
    LayoutRect child;
    LayoutRect expected;  // in a layout grown from 400 x 300 to 537 x 411
};

TEST(Anchors, ChildrenKeepTheirMarginsToTheirAnchorPointsWithTruncatingDivision) {
    const AnchorCase cases[] = {
        // Top right, no bottom-right anchor: the size and the distance to the right edge stay.
        {AnchorTopRight, AnchorNone, {300, 10, 380, 40}, {437, 10, 517, 40}},
        // Stretched both ways: all four margins stay.
        {AnchorTopLeft, AnchorBottomRight, {10, 20, 390, 280}, {10, 20, 527, 391}},
        // Centred: 537 x 50 / 100 = 268 (truncated), 400 x 50 / 100 = 200.
        {AnchorMiddleCenter, AnchorNone, {190, 140, 210, 160}, {258, 195, 278, 215}},
        // A child left of and above its anchor point: negative margins.
        {AnchorBottomRight, AnchorBottomRight, {-20, -30, 10, 5}, {117, 81, 147, 116}},
        {AnchorBottomLeft, AnchorBottomCenter, {5, 250, 150, 290}, {5, 361, 218, 401}},
    };
    for (const AnchorCase& c : cases) {
        const AnchorPlacement placement = MakeAnchorPlacement(c.child, 400, 300, c.topLeft, c.bottomRight);
        EXPECT_EQ(ComputeAnchoredRect(placement, LayoutRect{0, 0, 400, 300}), c.child);
        EXPECT_EQ(ComputeAnchoredRect(placement, LayoutRect{0, 0, 537, 411}), c.expected)
            << c.child.left << "," << c.child.top;
    }
}

TEST(Anchors, TheDivisionTruncatesTowardZero) {
    // 333 x 50 / 100 = 166.5 -> 166, and a margin of -166 from a negative child edge.
    const AnchorPlacement placement = MakeAnchorPlacement({0, 0, 10, 10}, 333, 333, AnchorMiddleCenter, AnchorNone);
    EXPECT_EQ(placement.marginTopLeft, (LayoutPoint{-166, -166}));
    EXPECT_EQ(ComputeAnchoredRect(placement, {0, 0, 335, 335}), (LayoutRect{1, 1, 11, 11}));
}

struct ResizerCase {
    int32_t flags;
    LayoutRect expected;  // control at {20, 30, 120, 60} in 400 x 300, parent grown to 450 x 320
};

TEST(ItemResizer, EachFlagCombinationMovesOrStretchesByTheGrowth) {
    const ResizerCase cases[] = {
        {kResizeLeft, {20, 30, 120, 60}},
        {kResizeRight, {70, 30, 170, 60}},
        {kResizeLeft | kResizeRight, {20, 30, 170, 60}},
        {kResizeTop, {20, 30, 120, 60}},
        {kResizeBottom, {20, 50, 120, 80}},
        {kResizeTop | kResizeBottom, {20, 30, 120, 80}},
        {kResizeRight | kResizeBottom, {70, 50, 170, 80}},
        {kResizeLeft | kResizeRight | kResizeTop | kResizeBottom, {20, 30, 170, 80}},
    };
    const LayoutRect initial{20, 30, 120, 60};
    for (const ResizerCase& c : cases) {
        EXPECT_EQ(ResizedRect({c.flags, initial}, initial, 400, 300, 450, 320), c.expected) << c.flags;
    }
}

TEST(ItemResizer, AddWithoutFlagsRegistersNothing) {
    QWidget parent;
    parent.resize(400, 300);
    auto* control = new QLabel(&parent);
    CDlgItemResizer resizer;
    EXPECT_FALSE(resizer.Add(control, 0));
    EXPECT_EQ(resizer.Count(), 0u);
    EXPECT_TRUE(resizer.Add(control, kResizeRight));
}

TEST(ItemResizer, AControlThatNoLongerFitsIsHiddenAndShownAgainMovedWhenTheParentGrows) {
    QWidget parent;
    parent.resize(400, 300);
    auto* control = new QLabel("x", &parent);
    control->setGeometry(300, 10, 80, 20);
    parent.show();
    CDlgItemResizer resizer;
    ASSERT_TRUE(resizer.Add(control, kResizeRight | kResizeBottom | kResizeHideOutside));
    parent.resize(390, 300);
    resizer.Resize(&parent);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), QRect(290, 10, 80, 20));
    parent.resize(250, 300);
    resizer.Resize(&parent);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), QRect(150, 10, 80, 20));
    parent.resize(250, 250);  // it would start above the client area: hidden where it was
    resizer.Resize(&parent);
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(control->geometry(), QRect(150, 10, 80, 20));
    parent.resize(500, 320);
    resizer.Resize(&parent);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), QRect(400, 30, 80, 20));
}

class AnchoredDialog : public CResizableDialog {
public:
    AnchoredDialog() : CResizableDialog(1) {}
    QLabel* corner = nullptr;

protected:
    void BuildControls() override {
        resize(400, 300);
        corner = new QLabel("corner", this);
        corner->setGeometry(300, 10, 80, 20);
    }
    bool OnInitDialog() override {
        AnchorControl(corner, AnchorTopRight, AnchorNone);
        return true;
    }
};

TEST(ResizableDialog, AnchoredChildrenFollowTheSizeAndTheWindowKeepsItsSizeAtCreationAsMinimum) {
    uitest::UiSandbox sandbox;
    AnchoredDialog dialog;
    dialog.EnsureWindow();
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), QSize(400, 300));
    dialog.resize(500, 350);
    EXPECT_EQ(dialog.corner->geometry(), QRect(400, 10, 80, 20));
    ASSERT_NE(dialog.Grip(), nullptr);
    EXPECT_EQ(dialog.Grip()->geometry().bottomRight(), QPoint(499, 349));
    EXPECT_TRUE(dialog.Grip()->isEnabled());
    dialog.showMaximized();
    QCoreApplication::processEvents();
    if (dialog.isMaximized()) {
        EXPECT_FALSE(dialog.Grip()->isEnabled());
    }
    dialog.showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.Grip()->isEnabled());
}

}  // namespace
