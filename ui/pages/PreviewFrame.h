#pragma once
// The Capture Preview page's picture frame (control 1063). It paints and takes the mouse for
// the page: the page draws the preview in page coordinates, as the frame only marks where.
#include <QWidget>

#include <functional>

namespace TethrixUi {

class PreviewFrame : public QWidget {
public:
    explicit PreviewFrame(QWidget* page);

    // Painting in page coordinates (the painter is moved accordingly).
    std::function<void(QPainter&)> onPaint;
    // Mouse moves and left-button releases at a point in page coordinates.
    std::function<void(QPoint)> onMouseMove;
    std::function<void(QPoint)> onLeftButtonUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace TethrixUi
