#pragma once
// Keeps registered controls at fixed distances from chosen edges of their parent. Flags:
// 1 left, 2 right, 4 top, 8 bottom; 0x10 hides a control that no longer lies wholly inside
// the parent's client area (and shows it again, moved, once it fits).
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "ui/controls/Anchor.h"

namespace TethrixUi {

enum ResizerFlags : int32_t {
    kResizeLeft = 1,
    kResizeRight = 2,
    kResizeTop = 4,
    kResizeBottom = 8,
    kResizeHideOutside = 0x10,
};

struct ResizerEntry {
    int32_t flags;
    LayoutRect initial;
};

// The new rectangle of a control registered at `entry.initial` when the parent's client grew
// from `initialW` x `initialH` to `cw` x `ch`; `current` is where the control is now.
LayoutRect ResizedRect(const ResizerEntry& entry, const LayoutRect& current, int32_t initialW, int32_t initialH,
                       int32_t cw, int32_t ch);

// Whether `rect` lies wholly inside a client area of `cw` x `ch`.
bool FitsInside(const LayoutRect& rect, int32_t cw, int32_t ch);

class CDlgItemResizer {
public:
    virtual ~CDlgItemResizer() = default;
    // False, and nothing registered, when `flags` is 0.
    bool Add(QWidget* control, int32_t flags);
    void Resize(QWidget* parent);
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        ResizerEntry layout;
        QPointer<QWidget> control;
    };
    std::vector<Entry> entries_;
    int32_t initialWidth_ = 0;
    int32_t initialHeight_ = 0;
};

}  // namespace TethrixUi
