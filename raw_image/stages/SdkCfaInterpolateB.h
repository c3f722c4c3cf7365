#pragma once
// Interpolator A with a flatness threshold: predictions are rounded, and inside flat areas the
// greens are smoothed from the predictions around them.
#include <cstdint>

#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaInterpolateB : public SdkCfaInterpolateA {
public:
    SdkCfaInterpolateB() = default;
    SdkCfaInterpolateB(int16_t flatThreshold, int32_t outputMode)
        : SdkCfaInterpolateA(outputMode), flatThreshold_(flatThreshold)
    {
    }

    SdkStatus SetFlatThreshold(int16_t threshold) override;
    // The context rows above and below the band get A's prediction. 0x6F01 when the flat map
    // cannot be allocated.
    SdkStatus InterpolateGreen(const int16_t* above, const int16_t* band, const int16_t* below, int16_t* work,
                               int32_t workRows, int32_t width) override;

    int16_t FlatThreshold() const { return flatThreshold_; }

private:
    int16_t flatThreshold_ = 0;
};

}  // namespace TethrixSdk
