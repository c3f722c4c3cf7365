#include "ui/mfc/TemplateFlow.h"

#include <algorithm>
#include <numeric>

namespace TethrixUi {

namespace {

// A box whose far edge overlaps the next one by a few pixels still stands before it.
constexpr int32_t kOverlapTolerance = 4;
// The gap a grown box keeps, at least, to the box behind it (or the template's gap if smaller):
// enough that a label's text never seems to touch the list beside it.
constexpr int32_t kMinimumGap = 8;

bool Contains(const FlowBox& outer, const FlowBox& inner) {
    return outer.container && &outer != &inner && outer.start <= inner.start && inner.end <= outer.end &&
           outer.crossStart <= inner.crossStart && inner.crossEnd <= outer.crossEnd &&
           (outer.end - outer.start) * (outer.crossEnd - outer.crossStart) >
               (inner.end - inner.start) * (inner.crossEnd - inner.crossStart);
}

bool CrossOverlap(const FlowBox& a, const FlowBox& b) { return a.crossStart < b.crossEnd && b.crossStart < a.crossEnd; }

bool StandsBefore(const FlowBox& a, const FlowBox& b) {
    return a.start < b.start && a.end <= b.start + kOverlapTolerance && CrossOverlap(a, b);
}

// Boxes of one column (same start and end) grow as much as the neediest of them.
void AlignColumns(std::vector<FlowBox>& boxes) {
    for (FlowBox& box : boxes) {
        box.grow = box.need;
        if (box.container) continue;
        for (const FlowBox& mate : boxes) {
            if (!mate.container && mate.start == box.start && mate.end == box.end)
                box.grow = std::max(box.grow, mate.need);
        }
    }
}

// One pass in order of start; true when anything changed.
bool Pass(std::vector<FlowBox>& boxes, const std::vector<size_t>& order) {
    bool changed = false;
    for (size_t i : order) {
        FlowBox& box = boxes[i];
        int32_t shift = 0;
        for (const FlowBox& other : boxes) {
            if (Contains(other, box)) {
                shift = std::max(shift, other.shift);
            } else if (StandsBefore(other, box) && !Contains(box, other)) {
                // What the other box moves, this one moves too; of its growth, the gap between
                // them takes what it can spare beyond the least gap.
                const int32_t spare = std::max(0, box.start - other.end - kMinimumGap);
                shift = std::max(shift, other.shift + std::max(0, other.grow - spare));
            }
        }
        int32_t grow = box.grow;
        if (box.container) {
            grow = box.need;
            for (const FlowBox& inner : boxes) {
                if (!Contains(box, inner) || inner.shift + inner.grow == 0) continue;
                const int32_t gap = std::clamp(box.end - inner.end, 0, kFlowEdgeGap);
                grow = std::max(grow, inner.end + inner.shift + inner.grow + gap - (box.end + shift));
            }
        }
        if (shift != box.shift || grow != box.grow) changed = true;
        box.shift = shift;
        box.grow = grow;
    }
    return changed;
}

}  // namespace

int32_t FlowAlongAxis(std::vector<FlowBox>& boxes, int32_t parentExtent) {
    AlignColumns(boxes);
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (boxes[a].start != boxes[b].start) return boxes[a].start < boxes[b].start;
        return boxes[a].end - boxes[a].start > boxes[b].end - boxes[b].start;
    });
    // Every pass settles at least one more box of a chain, so the count of boxes bounds it.
    for (size_t pass = 0; pass <= boxes.size() && Pass(boxes, order); ++pass) {
    }
    int32_t needed = 0;
    for (const FlowBox& box : boxes) {
        if (box.shift + box.grow == 0) continue;
        const int32_t gap = std::clamp(parentExtent - box.end, 0, kFlowEdgeGap);
        needed = std::max(needed, box.end + box.shift + box.grow + gap);
    }
    return needed;
}

}  // namespace TethrixUi
