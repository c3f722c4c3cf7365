#pragma once
// The geometry of an export: how the four scaling modes map the crop of an image onto the
// written picture (scale factor, the part of the scaled image that is written, the written
// rectangle and its white margins), and how the rendering is cut into strips of at most
// 20 MiB. All of it in 64-bit arithmetic, so no crop near the size limits overflows, and
// every scaled side is exact: side x numerator / denominator in integers, rounded down. A
// fitted picture therefore matches its box on one side and never passes it on the other; a
// filling one matches the box on one side and covers it on the other.
#include <cstdint>

#include "foundation/PTRect.h"

namespace PictavelCore {

// What a scaling mode gives.
struct ExportScaling {
    int32_t numerator = 1;
    int32_t denominator = 1;
    double scale = 1.0;   // numerator / denominator
    PTRect scaledSource;  // the part of the scaled image that is written, in output pixels
    PTRect output;        // the written picture, margins included
    PTRect scaledImage;   // the whole scaled image, from the origin
    PTRect margins;       // white margins: left, top, right, bottom
};

struct ExportStrips {
    int32_t count = 1;
    int32_t rowsPerStrip = 0;
    int64_t bytes = 0;  // the estimate the count comes from
};

class ExportGeometry {
public:
    enum Mode : int32_t { kScaleByPercent = 0, kScaleToFill = 1, kScaleToFit = 2, kScaleToFitAndPad = 3 };
    static constexpr int32_t kBadScaling = 2807;
    static constexpr int32_t kNothingToScale = 2821;
    static constexpr int32_t kTooLarge = 2804;
    static constexpr int32_t kMaxOutputSide = 18000;
    static constexpr int64_t kMaxStripBytes = 20971520;  // 20 MiB

    // Percent 100 is nothing to scale (2821).
    static int32_t ScaleByPercent(const PTRect& crop, const PTRect& image, int32_t percent, ExportScaling& out);
    // The box must be at least 1 x 1 and the crop not of negative size (else 2807).
    static int32_t ScaleToFill(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                               ExportScaling& out);
    static int32_t ScaleToFit(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                              ExportScaling& out);
    static int32_t ScaleToFitAndPad(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight,
                                    ExportScaling& out);
    // 2807 for an unknown mode.
    static int32_t Scale(int32_t mode, const PTRect& crop, const PTRect& image, int32_t percent, int32_t boxWidth,
                         int32_t boxHeight, ExportScaling& out);

    // A written picture wider or higher than 18000 pixels cannot be exported.
    static bool TooLarge(const PTRect& output) {
        return output.Width() > kMaxOutputSide || output.Height() > kMaxOutputSide;
    }

    // Strips of `rect` (the crop) for samples of the given size; with scaling on the scaled
    // copies count too. The rows per strip are in output rows (times the scale).
    static ExportStrips Strips(const PTRect& rect, int32_t bytesPerSample, int32_t samplesPerPixel, bool scaling,
                               double scale);

private:
    static bool BoxIsBad(const PTRect& crop, int32_t boxWidth, int32_t boxHeight);
    static bool HeightRatioIsLarger(const PTRect& crop, int32_t boxWidth, int32_t boxHeight);
    // The fitted box of ScaleToFit, centred and kept inside the scaled image.
    static void Fit(const PTRect& crop, const PTRect& image, int32_t boxWidth, int32_t boxHeight, ExportScaling& out);
    static void Finish(const PTRect& image, ExportScaling& out);
    static void CentreInScaledImage(const PTRect& crop, ExportScaling& out, PTRect& rect);
};

}  // namespace PictavelCore
