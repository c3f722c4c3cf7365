#pragma once
// Interpolator A predicting with running colour-difference trends along each row and down each
// column, one threshold per direction, and smoothing greens in flat areas from a rolling map of
// the last three rows' flat flags. The column trends carry on from band to band for the whole
// render, so C runs its bands in order on one thread.
#include <cstdint>
#include <memory>

#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaInterpolateC : public SdkCfaInterpolateA {
public:
    SdkStatus SetHorizontalThreshold(int32_t threshold) override;
    SdkStatus SetVerticalThreshold(int32_t threshold) override;
    // A's frame with C's own prediction. The trend buffer is made (zeroed) at the first band and
    // again, restarting every trend, when a band is wider than it; 0x6F01 when the trend buffer
    // or the flat map cannot be allocated (a failed trend buffer is made afresh next band).
    SdkStatus ProcessBand(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1, int16_t* plane2,
                          int16_t* plane3, int16_t*& out1, int16_t*& out2, int16_t*& out3, int32_t rows, int32_t width,
                          int32_t mode) override;

    const int32_t* ColumnTrends() const { return trends_.get(); }
    uint16_t TrendCapacity() const { return trendCapacity_; }

private:
    // C's green prediction; the band's rows are read through `above` with a stride of width.
    SdkStatus PredictGreen(const int16_t* above, const int16_t* band, const int16_t* below, int16_t* work,
                           int32_t workRows, int32_t width);
    SdkStatus PrepareBuffers(int32_t width);
    void SmoothRow(int16_t* work, int32_t width, int32_t y, const uint8_t* flatUp, const uint8_t* flat,
                   const uint8_t* flatDown) const;

    int32_t flatNeighbourMinimum_ = 2;
    int32_t horizontalThreshold_ = 0;
    int32_t verticalThreshold_ = 0;
    std::unique_ptr<int32_t[]> trends_;
    uint16_t trendCapacity_ = 0;
    uint16_t flatRowIndex_ = 0;
    std::unique_ptr<uint8_t[]> flatMap_;
    uint32_t flatMapSize_ = 0;
};

}  // namespace TethrixSdk
