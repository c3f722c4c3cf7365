#pragma once
// Base of the mosaic stages, which turn the sensor's colour mosaic into three colour planes band
// by band. Green sites are those whose row + column (relative to the band's first sample) is
// even; colour 2 sits at (even row, odd column), colour 3 at (odd row, even column). Outputs are
// green, colour 2, colour 3.
#include <cstdint>

#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaFilter {
public:
    SdkCfaFilter() = default;
    virtual ~SdkCfaFilter() = default;
    SdkCfaFilter(const SdkCfaFilter&) = delete;
    SdkCfaFilter& operator=(const SdkCfaFilter&) = delete;

    // Called before every band. The three row pointers address one raster: above = band - 3
    // rows, below = band + rows rows. The stage never owns the planes or the raster.
    SdkStatus SetBuffers(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1, int16_t* plane2,
                         int16_t* plane3, int16_t rows, int16_t width, int32_t passThrough);
    void SetExecution(const StageExecution& execution) { execution_ = execution; }

    // Members that do not take a setting answer 0x4118.
    virtual SdkStatus SetStep(int16_t step);
    virtual SdkStatus SetOutputMode(int32_t mode);
    virtual SdkStatus SetHorizontalThreshold(int32_t threshold);
    virtual SdkStatus SetVerticalThreshold(int32_t threshold);
    virtual SdkStatus SetFlatThreshold(int16_t threshold);

    // Hands back the three output planes, and 0 or the first failing step's code.
    virtual SdkStatus Process(int16_t*& out1, int16_t*& out2, int16_t*& out3) = 0;
    // The band itself as all three outputs.
    virtual SdkStatus PassThrough(int16_t*& out1, int16_t*& out2, int16_t*& out3);

protected:
    int32_t passThrough_ = 0;
    const int16_t* above_ = nullptr;
    int16_t* band_ = nullptr;
    const int16_t* below_ = nullptr;
    int16_t* plane1_ = nullptr;
    int16_t* plane2_ = nullptr;
    int16_t* plane3_ = nullptr;
    int16_t rows_ = 0;
    int16_t width_ = 0;
    StageExecution execution_;
};

}  // namespace TethrixSdk
