#pragma once
// The reduced-size mosaic stage: each output pixel takes three samples of one 2 x 2 quad of the
// band, every step-th quad along and down: green (even row, even column) into plane 1, colour 2
// (even row, odd column) into plane 2, colour 3 (odd row, even column) into plane 3. The fourth
// sample is not used and nothing is averaged. Each plane needs (rows / 2 / step) x
// (width / 2 / step) samples.
#include <cstdint>

#include "raw_image/stages/SdkCfaFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaQuadSplit : public SdkCfaFilter {
public:
    SdkCfaQuadSplit() = default;
    explicit SdkCfaQuadSplit(int16_t step) : step_(step) {}

    SdkStatus SetStep(int16_t step) override;
    SdkStatus Process(int16_t*& out1, int16_t*& out2, int16_t*& out3) override;

    int16_t Step() const { return step_; }

protected:
    int16_t step_ = 1;
};

}  // namespace TethrixSdk
