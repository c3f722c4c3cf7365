#pragma once
// The simulated scaling module's resampler: separable Lanczos-3, driven by destination strips.
// A destination pixel x samples the source around (x + 0.5) / s - 0.5 with 3 x max(1, 1/s)
// taps on each side; taps outside the source image are left out and the rest normalised, so
// the weights depend on the output coordinate only and any strip comes out as the same rows
// of a one-pass result.
#include <cstdint>
#include <vector>

#include "camera_images/modules/qvfilt.h"

namespace scalesim {

class LanczosScaler {
public:
    // The scale is numerator / denominator, both above 0.
    void Setup(int32_t numerator, int32_t denominator, int32_t channels);
    void SetSourceImage(const QvFiltRect& image) { source_ = image; }
    int32_t Channels() const { return channels_; }

    // The source rows and columns that a destination strip needs, within the source image.
    QvFiltRect SourceArea(const QvFiltRect& destinationStrip) const;

    // Scales the source record's area into the destination record's; false for records that
    // do not fit the set-up or a source area that leaves out needed pixels, and when the
    // progress function (asked every 64 rows) stops it, with its answer in `stopAnswer`.
    bool Process(const QvFiltImage& source, const QvFiltImage& destination, QvFiltProgressFn progress, void* context,
                 int32_t& stopAnswer);

private:
    struct Taps {
        int32_t first = 0;  // the first source coordinate
        std::vector<float> weights;
    };
    Taps TapsFor(int32_t destination, int32_t sourceBegin, int32_t sourceEnd) const;
    bool RecordsFit(const QvFiltImage& source, const QvFiltImage& destination) const;
    void VerticalPass(const QvFiltImage& source, const Taps& taps);
    void HorizontalPass(const QvFiltImage& source, const QvFiltImage& destination, int32_t row,
                        const std::vector<Taps>& columns) const;

    double scale_ = 1.0;
    int32_t channels_ = 3;
    QvFiltRect source_{};
    std::vector<float> line_;  // one vertically filtered row of the source area, interleaved
};

}  // namespace scalesim
