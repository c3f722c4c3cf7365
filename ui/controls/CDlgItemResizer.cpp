#include "ui/controls/CDlgItemResizer.h"

#include "ui/controls/CResizableLayout.h"

namespace TethrixUi {

namespace {

// One axis: the near edge, the far edge and the control's present extent.
void ResizeAxis(bool nearFlag, bool farFlag, int32_t initialNear, int32_t initialFar, int32_t grow, int32_t extent,
                int32_t& nearEdge, int32_t& farEdge) {
    if (nearFlag && farFlag) {
        nearEdge = initialNear;
        farEdge = initialFar + grow;
    } else if (farFlag) {
        farEdge = initialFar + grow;
        nearEdge = farEdge - extent;
    } else if (nearFlag) {
        nearEdge = initialNear;
        farEdge = nearEdge + extent;
    }
}

}  // namespace

LayoutRect ResizedRect(const ResizerEntry& entry, const LayoutRect& current, int32_t initialW, int32_t initialH,
                       int32_t cw, int32_t ch) {
    LayoutRect result = current;
    ResizeAxis(entry.flags & kResizeLeft, entry.flags & kResizeRight, entry.initial.left, entry.initial.right,
               cw - initialW, current.Width(), result.left, result.right);
    ResizeAxis(entry.flags & kResizeTop, entry.flags & kResizeBottom, entry.initial.top, entry.initial.bottom,
               ch - initialH, current.Height(), result.top, result.bottom);
    return result;
}

bool FitsInside(const LayoutRect& rect, int32_t cw, int32_t ch) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= cw && rect.bottom <= ch;
}

bool CDlgItemResizer::Add(QWidget* control, int32_t flags) {
    if (flags == 0 || control == nullptr) return false;
    entries_.push_back(Entry{ResizerEntry{flags, ToLayoutRect(control->geometry())}, control});
    if (initialWidth_ == 0 || initialHeight_ == 0) {
        if (QWidget* parent = control->parentWidget()) {
            initialWidth_ = parent->width();
            initialHeight_ = parent->height();
        }
    }
    return true;
}

void CDlgItemResizer::Resize(QWidget* parent) {
    if (initialWidth_ == 0 || initialHeight_ == 0 || parent == nullptr || parent->isMinimized()) return;
    const int32_t cw = parent->width();
    const int32_t ch = parent->height();
    for (Entry& entry : entries_) {
        if (entry.control.isNull()) continue;
        const LayoutRect current = ToLayoutRect(entry.control->geometry());
        parent->update(entry.control->geometry());
        const LayoutRect wanted = ResizedRect(entry.layout, current, initialWidth_, initialHeight_, cw, ch);
        if (entry.layout.flags & kResizeHideOutside) {
            if (!FitsInside(wanted, cw, ch)) {
                entry.control->hide();
                continue;
            }
            entry.control->show();
        }
        entry.control->setGeometry(ToQRect(wanted));
    }
}

}  // namespace TethrixUi
