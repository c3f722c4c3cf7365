#include "ui/pages/PreviewGeometry.h"

#include <algorithm>

namespace TethrixUi {

PreviewPlacement PlacePreview(QSize image, const QRect& frame) {
    PreviewPlacement placement;
    if (image.isEmpty() || frame.isEmpty()) {
        placement.scale = 0.0;
        return placement;
    }
    const double widthRatio = double(image.width()) / frame.width();
    const double heightRatio = double(image.height()) / frame.height();
    placement.scale = std::min(1.0, 1.0 / std::max(widthRatio, heightRatio));
    const int width = int(image.width() * placement.scale + 0.5);
    const int height = int(image.height() * placement.scale + 0.5);
    // Integer halves of the frame's edges (right and bottom exclusive), as the page centres.
    const int frameRight = frame.left() + frame.width();
    const int frameBottom = frame.top() + frame.height();
    const int left = (frame.left() + frameRight) / 2 - width / 2;
    const int top = (frame.top() + frameBottom) / 2 - height / 2;
    placement.previewRect = QRect(left, top, width, height);
    return placement;
}

QRect ScaleCropFrame(QSize previewSize, const PictavelCore::PTRect& imageRect, const PictavelCore::PTRect& crop) {
    if (crop.IsEmpty() || imageRect.Width() <= 0 || imageRect.Height() <= 0) return QRect();
    const double sx = double(previewSize.width()) / double(imageRect.Width());
    const double sy = double(previewSize.height()) / double(imageRect.Height());
    const int left = int(crop.left * sx + 0.5);
    const int top = int(crop.top * sy + 0.5);
    const int right = int(crop.right * sx + 0.5);
    const int bottom = int(crop.bottom * sy + 0.5);
    return QRect(left, top, right - left, bottom - top);
}

QRect VisibleCropOutline(QSize previewSize, const QRect& crop) {
    if (crop.isEmpty()) return QRect();
    // The preview shrunk by one pixel on each side: a crop at least that wide and that high
    // is the whole picture and gets no outline.
    const int innerWidth = previewSize.width() - 2;
    const int innerHeight = previewSize.height() - 2;
    if (crop.width() < innerWidth || crop.height() < innerHeight) return crop;
    return QRect();
}

QPoint ClickBalancePoint(QPoint click, const PreviewPlacement& placement, const PictavelCore::PTRect& imageRect) {
    const double scale = placement.scale;
    const QRect& preview = placement.previewRect;
    double fx = (click.x() - preview.left()) / scale + 0.5;
    double fy = (click.y() - preview.top()) / scale + 0.5;
    const int larger = std::max(preview.width(), preview.height());
    const int smaller = std::min(preview.width(), preview.height());
    const int a = int(larger / scale + 0.5);
    const int b = int(smaller / scale + 0.5);
    if (a <= 0 || b <= 0) return QPoint(0, 0);
    fx *= double(imageRect.Width()) / a;
    fy *= double(imageRect.Height()) / b;
    return QPoint(int(fx), int(fy));
}

}  // namespace TethrixUi
