#pragma once
// Where the Capture Preview page puts the preview, and how points and rectangles travel
// between the image and the drawn preview. Screen rectangles are QRects in page coordinates;
// image rectangles are the core's inclusive PTRects.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "foundation/PTRect.h"

namespace TethrixUi {

struct PreviewPlacement {
    // Screen pixels per preview pixel: the preview is shrunk to fit, never enlarged.
    double scale = 1.0;
    // Where the preview is drawn, centred in the frame.
    QRect previewRect;
};

// Fits a preview of `image` pixels into `frame`; an empty frame or image places nothing.
PreviewPlacement PlacePreview(QSize image, const QRect& frame);

// The crop rectangle `crop` of an image whose rectangle is `imageRect`, in the pixels of a
// preview drawn at `previewSize`; an empty rectangle when there is no crop.
QRect ScaleCropFrame(QSize previewSize, const PictavelCore::PTRect& imageRect, const PictavelCore::PTRect& crop);

// The crop outline to draw on the preview: none when it covers the whole drawn preview.
QRect VisibleCropOutline(QSize previewSize, const QRect& crop);

// The image point under a click at `click` (page coordinates) on the drawn preview. The
// larger preview side pairs with the image width, as the image rectangle lies in sensor
// orientation; the exact ratio of image to preview is used.
QPoint ClickBalancePoint(QPoint click, const PreviewPlacement& placement, const PictavelCore::PTRect& imageRect);

}  // namespace TethrixUi
