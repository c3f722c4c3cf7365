#pragma once
// The full-resolution mosaic interpolator: greens predicted at the colour sites from gradients
// and Laplacians, then colour differences filled in along and across the rows. Its band frame,
// green extraction and colour reconstruction serve interpolators B and C as well.
//
// Plane 1 is the work plane: its row k holds mosaic row k - 1 (rows -1 to rows of the band).
// The caller provides plane 1 with rows + 2 rows and planes 2 and 3 with rows + 1 rows; the
// outputs are plane 1 + one row, plane 2 and plane 3 + one row.
#include <cstdint>

#include "raw_image/stages/SdkCfaFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaInterpolateA : public SdkCfaFilter {
public:
    SdkCfaInterpolateA() = default;
    explicit SdkCfaInterpolateA(int32_t outputMode) : outputMode_(outputMode) {}

    SdkStatus SetOutputMode(int32_t mode) override;
    SdkStatus Process(int16_t*& out1, int16_t*& out2, int16_t*& out3) override;

    virtual SdkStatus InterpolateGreen(const int16_t* above, const int16_t* band, const int16_t* below, int16_t* work,
                                       int32_t workRows, int32_t width);
    // The band frame: outputs set first, then green extraction, green prediction and colours.
    virtual SdkStatus ProcessBand(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1,
                                  int16_t* plane2, int16_t* plane3, int16_t*& out1, int16_t*& out2, int16_t*& out3,
                                  int32_t rows, int32_t width, int32_t mode);

    // Copies the green sites of mosaic rows -1 to rows into the work plane, and the neighbouring
    // green into the two outermost colour sites of each row.
    SdkStatus ExtractGreen(const int16_t* above, const int16_t* band, const int16_t* below, int16_t* work,
                           int32_t workRows, int32_t width);
    // Colour 2 and colour 3 of band rows 0 to rows - 1; in mode 1 as green + difference with
    // negative samples of all three planes set to 0, in any other mode as differences.
    SdkStatus ReconstructColors(const int16_t* above, const int16_t* band, const int16_t* below, int16_t* work,
                                int16_t* plane2, int16_t* plane3, int32_t rows, int32_t width, int32_t mode);

protected:
    // The band frame of ProcessBand around an interpolator's green prediction `predict()`.
    template <typename Predict>
    SdkStatus RunBandFrame(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1, int16_t* plane2,
                           int16_t* plane3, int16_t*& out1, int16_t*& out2, int16_t*& out3, int32_t rows, int32_t width,
                           int32_t mode, Predict predict)
    {
        out1 = plane1 ? plane1 + width : nullptr;
        out2 = plane2;
        out3 = plane3 ? plane3 + width : nullptr;
        if (const SdkStatus status = ExtractGreen(above, band, below, plane1, rows + 2, width)) return status;
        if (const SdkStatus status = predict()) return status;
        return ReconstructColors(above, band, below, plane1, plane2, plane3, rows, width, mode);
    }

    // The checks every green step makes, in order: 0x6305, 0x6F04, 0x6301, 0x6F04, 0x6302.
    static SdkStatus CheckWorkPlane(const int16_t* above, const int16_t* band, const int16_t* below,
                                    const int16_t* work, int32_t workRows, int32_t width);

    // Mosaic row y of a band (-3 to rows + 2), read through its three row pointers.
    struct MosaicRows {
        const int16_t* above;
        const int16_t* band;
        const int16_t* below;
        int32_t rows;
        int32_t width;
        const int16_t* Row(int32_t y) const;
    };

    // A green job for work row k with A's or B's kernel fields.
    static GreenRowJob GreenJob(const MosaicRows& mosaic, int16_t* work, int32_t workRow);

    int32_t outputMode_ = 0;
};

}  // namespace TethrixSdk
