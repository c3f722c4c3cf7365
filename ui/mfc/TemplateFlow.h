#pragma once
// The arithmetic that widens a window template for longer texts, one axis at a time: a box
// that needs more room grows by it, every box behind it on its row moves along by as much
// (keeping the template's gaps), a group grows round what it holds, and boxes that share a
// column grow together so the column stays aligned. Pure integers; no toolkit.
#include <cstdint>
#include <vector>

namespace TethrixUi {

struct FlowBox {
    // Along the axis being widened (end exclusive), then across it.
    int32_t start = 0;
    int32_t end = 0;
    int32_t crossStart = 0;
    int32_t crossEnd = 0;
    // A group frame: the boxes lying inside it move and grow with it.
    bool container = false;
    // The growth its own text asks for.
    int32_t need = 0;
    // Results: how far the box moves and how much it grows.
    int32_t shift = 0;
    int32_t grow = 0;
};

// The gap kept, at most, between a box that moved and the parent's far edge.
constexpr int32_t kFlowEdgeGap = 12;

// Lays the boxes out along the axis and answers the extent the parent needs for the boxes that
// moved or grew (each keeping its gap to the far edge, up to kFlowEdgeGap); 0 when none did.
int32_t FlowAlongAxis(std::vector<FlowBox>& boxes, int32_t parentExtent);

}  // namespace TethrixUi
