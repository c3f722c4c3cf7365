#include "ui/pages/PreviewFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/mfc/ErrorBoundary.h"

namespace TethrixUi {

PreviewFrame::PreviewFrame(QWidget* page) : QWidget(page) { setMouseTracking(true); }

void PreviewFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate(-pos());
    Guarded("PaintPreview", [&] {
        if (onPaint) onPaint(painter);
    });
}

void PreviewFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = mapToParent(event->position().toPoint());
    Guarded("OnMouseMove", [&] {
        if (onMouseMove) onMouseMove(point);
    });
    QWidget::mouseMoveEvent(event);
}

void PreviewFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = mapToParent(event->position().toPoint());
        Guarded("OnLButtonUp", [&] {
            if (onLeftButtonUp) onLeftButtonUp(point);
        });
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace TethrixUi
