#include "ui/pages/ReleaseNotifyingSlider.h"

#include "ui/mfc/ErrorBoundary.h"

namespace TethrixUi {

ReleaseNotifyingSlider::ReleaseNotifyingSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void ReleaseNotifyingSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    Guarded("OnReleasedCaptureWhitePoint", [&] {
        if (onReleased) onReleased();
    });
}

}  // namespace TethrixUi
