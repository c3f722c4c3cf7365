#pragma once
// The tracking limits of a resizable window. Only the minimum is ever set in this program.
#include <cstdint>

#include "ui/controls/Anchor.h"

namespace TethrixUi {

struct MinMaxInfo {
    LayoutPoint maxSize{0, 0};
    LayoutPoint maxPosition{0, 0};
    LayoutPoint minTrackSize{0, 0};
    LayoutPoint maxTrackSize{0, 0};
};

class CResizableMinMax {
public:
    virtual ~CResizableMinMax() = default;
    void SetMinTrackSize(LayoutPoint size) {
        useMinTrack_ = true;
        minTrackSize_ = size;
    }
    bool UsesMinTrack() const { return useMinTrack_; }
    LayoutPoint MinTrackSize() const { return minTrackSize_; }
    // Fills what is set; leaves the rest of `info` alone.
    void ApplyMinMax(MinMaxInfo& info) const;

private:
    bool useMaxTrack_ = false;
    bool useMinTrack_ = false;
    bool useMaxRect_ = false;
    LayoutPoint minTrackSize_{0, 0};
    LayoutPoint maxTrackSize_{0, 0};
    LayoutPoint maxPosition_{0, 0};
    LayoutPoint maxSize_{0, 0};
};

}  // namespace TethrixUi
