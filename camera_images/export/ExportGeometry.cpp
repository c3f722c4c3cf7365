#include "camera_images/export/ExportGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PictavelCore {
namespace {

int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

PTRect Rect64(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return PTRect(Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom));
}

int64_t Trunc(double v) {
    if (std::isnan(v)) return 0;
    return int64_t(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

// side x numerator / denominator, rounded down, in exact integers: a side that the scale
// maps onto a box side comes out as exactly that side. Both factors are 32-bit, so the
// product never leaves 64 bits.
int64_t ScaleExactly(int64_t side, const ExportScaling& s) {
    return s.denominator > 0 ? side * s.numerator / s.denominator : 0;
}

// A scaled side keeps at least one pixel, however thin the picture is against its box.
int64_t ScaledSide(int64_t side, const ExportScaling& s) { return std::max<int64_t>(ScaleExactly(side, s), 1); }

// Moves `rect` inside `bounds` where it fits; where it does not, it keeps the bounds' left or
// top edge and is clipped on the right or at the bottom.
void KeepInside(PTRect& rect, const PTRect& bounds) {
    const auto place = [](int64_t start, int64_t size, int64_t low, int64_t high, int64_t& first, int64_t& last) {
        first = std::max(low, std::min(start, high - size + 1));
        last = std::min(first + size - 1, high);
    };
    int64_t left = 0, right = 0, top = 0, bottom = 0;
    place(rect.left, rect.Width(), bounds.left, bounds.right, left, right);
    place(rect.top, rect.Height(), bounds.top, bounds.bottom, top, bottom);
    rect = Rect64(left, top, right, bottom);
}

}  // namespace

void ExportGeometry::Finish(const PTRect& image, ExportScaling& out) {
    out.scale = out.denominator != 0 ? double(out.numerator) / double(out.denominator) : 0.0;
    out.scaledImage = Rect64(0, 0, ScaledSide(image.Width(), out) - 1, ScaledSide(image.Height(), out) - 1);
}

int32_t ExportGeometry::ScaleByPercent(const PTRect& crop, const PTRect& image, int32_t percent, ExportScaling& out) {
    if (percent == 100) return kNothingToScale;
    const int64_t p = percent;
    const int64_t left = int64_t(crop.left) * p / 100;
    const int64_t top = int64_t(crop.top) * p / 100;
    const int64_t right = crop.Width() * p / 100 + left - 1;
    const int64_t bottom = crop.Height() * p / 100 + top - 1;
    out.scaledSource = Rect64(left, top, right, bottom);
    out.output = out.scaledSource;
    out.margins = PTRect();
    const double heightRatio = double(bottom - top + 1) / double(crop.Height());
    const double widthRatio = double(right - left + 1) / double(crop.Width());
    if (heightRatio > widthRatio) {
        out.numerator = Clamp32(bottom - top + 1);
        out.denominator = Clamp32(crop.Height());
    } else {
        out.numerator = Clamp32(right - left + 1);
        out.denominator = Clamp32(crop.Width());
    }
    Finish(image, out);
    return 0;
}

bool ExportGeometry::BoxIsBad(const PTRect& crop, int32_t boxWidth, int32_t boxHeight) {
    return boxWidth <= 0 || boxHeight <= 0 || crop.Width() <= 0 || crop.Height() <= 0;
}

// H / h > W / w, compared exactly: H x w > W x h.
bool ExportGeometry::HeightRatioIsLarger(const PTRect& crop, int32_t boxWidth, int32_t boxHeight) {
    return int64_t(boxHeight) * crop.Width() > int64_t(boxWidth) * crop.Height();
}

// The scaled crop's centre: ((left + width / 2) x s, (top + height / 2) x s), rounded down.
void ExportGeometry::CentreInScaledImage(const PTRect& crop, ExportScaling& out, PTRect& rect) {
    const int64_t x = ScaleExactly(int64_t(crop.left) + crop.Width() / 2, out);
    const int64_t y = ScaleExactly(int64_t(crop.top) + crop.Height() / 2, out);
    rect.CenterOn(Clamp32(x), Clamp32(y));
    KeepInside(rect, out.scaledImage);
}

int32_t ExportGeometry::ScaleToFill(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                                    ExportScaling& out) {
    if (BoxIsBad(crop, boxWidth, boxHeight)) return kBadScaling;
    // The larger ratio, so that the box is covered: the scaled crop matches the box on one
    // side and passes it on the other.
    if (HeightRatioIsLarger(crop, boxWidth, boxHeight)) {
        out.numerator = boxHeight;
        out.denominator = Clamp32(crop.Height());
    } else {
        out.numerator = boxWidth;
        out.denominator = Clamp32(crop.Width());
    }
    Finish(image, out);
    PTRect box(0, 0, boxWidth - 1, boxHeight - 1);
    CentreInScaledImage(crop, out, box);
    out.scaledSource = out.output = box;
    out.margins = PTRect();
    return 0;
}

void ExportGeometry::Fit(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                         ExportScaling& out) {
    // The smaller ratio, so that the picture fits: it matches the box on one side, and the
    // other side, rounded down, stays within the box.
    PTRect box(0, 0, boxWidth - 1, boxHeight - 1);
    if (HeightRatioIsLarger(crop, boxWidth, boxHeight)) {
        out.numerator = boxWidth;
        out.denominator = Clamp32(crop.Width());
        Finish(image, out);
        box.bottom = Clamp32(ScaledSide(crop.Height(), out) - 1);
    } else {
        out.numerator = boxHeight;
        out.denominator = Clamp32(crop.Height());
        Finish(image, out);
        box.right = Clamp32(ScaledSide(crop.Width(), out) - 1);
    }
    CentreInScaledImage(crop, out, box);
    out.scaledSource = box;
}

int32_t ExportGeometry::ScaleToFit(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                                   ExportScaling& out) {
    if (BoxIsBad(crop, boxWidth, boxHeight)) return kBadScaling;
    Fit(crop, image, boxWidth, boxHeight, out);
    out.output = out.scaledSource;
    out.margins = PTRect();
    return 0;
}

int32_t ExportGeometry::ScaleToFitAndPad(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                                         ExportScaling& out) {
    if (BoxIsBad(crop, boxWidth, boxHeight)) return kBadScaling;
    Fit(crop, image, boxWidth, boxHeight, out);
    const PTRect& fitted = out.scaledSource;
    // The white margins share what the box holds beyond the picture, the odd pixel going to
    // the right and the bottom, so every written line is exactly the box wide.
    const int64_t spareX = int64_t(boxWidth) - fitted.Width();
    const int64_t spareY = int64_t(boxHeight) - fitted.Height();
    out.margins = Rect64(spareX / 2, spareY / 2, spareX - spareX / 2, spareY - spareY / 2);
    out.output = Rect64(int64_t(fitted.left) - out.margins.left, int64_t(fitted.top) - out.margins.top,
                        int64_t(fitted.right) + out.margins.right, int64_t(fitted.bottom) + out.margins.bottom);
    return 0;
}

int32_t ExportGeometry::Scale(int32_t mode, const PTRect& crop, const PTRect& image, int32_t percent, int32_t boxWidth,
                              int32_t boxHeight, ExportScaling& out) {
    switch (mode) {
        case kScaleByPercent:
            return ScaleByPercent(crop, image, percent, out);
        case kScaleToFill:
            return ScaleToFill(crop, image, boxWidth, boxHeight, out);
        case kScaleToFit:
            return ScaleToFit(crop, image, boxWidth, boxHeight, out);
        case kScaleToFitAndPad:
            return ScaleToFitAndPad(crop, image, boxWidth, boxHeight, out);
        default:
            return kBadScaling;
    }
}

ExportStrips ExportGeometry::Strips(const PTRect& rect, int32_t bytesPerSample, int32_t samplesPerPixel, bool scaling,
                                    double scale) {
    ExportStrips out;
    const int64_t width = std::max<int64_t>(rect.Width(), 0);
    const int64_t height = std::max<int64_t>(rect.Height(), 0);
    int64_t bytes = int64_t(bytesPerSample) * samplesPerPixel * width * height;
    const double s = scaling ? scale : 1.0;
    if (scaling) {
        const double b = double(bytes);
        const double both = b * s * s;
        bytes = bytes + Trunc(both) + Trunc(b * s);
    }
    bytes = (bytes + 3) & ~int64_t(3);
    out.bytes = bytes;
    out.count = int32_t(std::max<int64_t>(1, (bytes + kMaxStripBytes - 1) / kMaxStripBytes));
    const int64_t rows = (height + out.count - 1) / out.count;
    out.rowsPerStrip = Clamp32(Trunc(std::ceil(double(rows) * s)));
    return out;
}

}  // namespace PictavelCore
