// The layout operations of the image table: planes of a pixel array, their rotation, and
// their form for the colour layer. Offsets are computed in signed 64-bit arithmetic, because
// rotation makes steps negative.
#include <cstddef>
#include <limits>

#include "foundation/PixelArray.h"
#include "imaging/Image.h"
#include "imaging/PlaneLayout.h"

namespace PictavelCore {

namespace {

enum class Turn { kNone, kQuarter, kHalf, kThreeQuarters };

Turn TurnOf(int32_t degrees) {
    switch (degrees) {
        case 90:
        case -270:
            return Turn::kQuarter;
        case 180:
        case -180:
            return Turn::kHalf;
        case 270:
        case -90:
            return Turn::kThreeQuarters;
        default:
            return Turn::kNone;
    }
}

// Where the planes move for a turn: to the last column (a quarter), the last pixel (a half)
// or the last row (three quarters) of the unturned layout.
ptrdiff_t TurnOffset(const PlaneLayout& layout, Turn turn) {
    const ptrdiff_t lastRow = ptrdiff_t(layout.rowStep) * (ptrdiff_t(layout.rows) - 1);
    const ptrdiff_t lastColumn = ptrdiff_t(layout.columnStep) * (ptrdiff_t(layout.columns) - 1);
    switch (turn) {
        case Turn::kQuarter:
            return lastColumn;
        case Turn::kHalf:
            return lastColumn + lastRow;
        case Turn::kThreeQuarters:
            return lastRow;
        default:
            return 0;
    }
}

void SwapSize(PlaneLayout& layout) {
    const int32_t rows = layout.rows;
    layout.rows = layout.columns;
    layout.columns = rows;
}

bool FitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void Image::RotateLayout(PlaneLayout& layout, int32_t degrees) {
    const Turn turn = TurnOf(degrees);
    if (turn == Turn::kNone) return;
    const int32_t columnStep = layout.columnStep;
    const int32_t rowStep = layout.rowStep;
    layout.MovePlanes(TurnOffset(layout, turn));
    switch (turn) {
        case Turn::kQuarter:
            layout.columnStep = rowStep;
            layout.rowStep = -columnStep;
            SwapSize(layout);
            break;
        case Turn::kHalf:
            layout.columnStep = -columnStep;
            layout.rowStep = -rowStep;
            break;
        case Turn::kThreeQuarters:
            layout.columnStep = -rowStep;
            layout.rowStep = columnStep;
            SwapSize(layout);
            break;
        default:
            break;
    }
}

void Image::RotateLayoutPlanes(PlaneLayout& layout, int32_t degrees) {
    const int32_t columnStep = layout.columnStep;
    const int32_t rowStep = layout.rowStep;
    RotateLayout(layout, degrees);
    layout.columnStep = columnStep;
    layout.rowStep = rowStep;
}

// The column step follows the array's own addressing (samples per pixel times bytes per
// sample); a pixel type needs at least as many samples per pixel as its planes use.
void Image::LayoutFromPixelArray(PixelArray& pixels, PlaneLayout& layout) {
    layout = PlaneLayout();
    const PTRect rect = pixels.GetRect();
    const int32_t bytes = pixels.GetBytesPerSample();
    const int32_t samples = pixels.GetSamplesPerPixel();
    if (!FitsInt32(rect.Width()) || !FitsInt32(rect.Height()) || (bytes != 1 && bytes != 2)) return;
    if (samples < 1 || !FitsInt32(int64_t(samples) * bytes)) return;
    layout.columns = static_cast<int32_t>(rect.Width());
    layout.rows = static_cast<int32_t>(rect.Height());
    layout.bitsPerSample = 8 * bytes;
    layout.rowStep = pixels.GetRowStride();
    layout.columnStep = samples * bytes;
    uint8_t* base = static_cast<uint8_t*>(pixels.GetData());
    const ptrdiff_t s = bytes;
    auto place = [&](int32_t kind, int32_t needed, ptrdiff_t first, ptrdiff_t second, ptrdiff_t third) {
        if (samples < needed) return;
        layout.kind = kind;
        if (!base) return;
        layout.plane[0] = base + first;
        layout.plane[1] = base + second;
        layout.plane[2] = base + third;
    };
    switch (pixels.GetPixelType()) {
        case PixelArray::kGray:
            place(PlaneLayout::kOnePlane, 1, 0, 0, 0);
            break;
        case PixelArray::kRGB:
            place(PlaneLayout::kThreePlanes, 3, 0, s, 2 * s);
            break;
        case PixelArray::kBGR:
            place(PlaneLayout::kThreePlanes, 3, 2 * s, s, 0);
            break;
        case PixelArray::kXRGB:
            place(PlaneLayout::kThreePlanes, 4, s, 2 * s, 3 * s);
            break;
        case PixelArray::kBGRX:
            place(PlaneLayout::kFourSamplePixels, 4, 2 * s, s, 0);
            break;
        default:
            break;
    }
}

// Kind 4 is three planes in four-sample pixels: three channels, like kind 3.
void Image::ToColorLibraryLayout(const PlaneLayout& layout, ColorPixelLayout& colorLayout) {
    colorLayout = ColorPixelLayout{};
    colorLayout.sampleType = layout.bitsPerSample == 16 ? kColorSample16 : kColorSample8;
    colorLayout.columns = layout.columns;
    colorLayout.rows = layout.rows;
    colorLayout.pixelStep = layout.columnStep;
    colorLayout.rowStep = layout.rowStep;
    colorLayout.channels = layout.Channels();
    for (int k = 0; k < 3; ++k) colorLayout.channel[k] = layout.plane[k];
}

}  // namespace PictavelCore
