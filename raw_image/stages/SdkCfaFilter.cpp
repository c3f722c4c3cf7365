#include "raw_image/stages/SdkCfaFilter.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkCfaFilter::SetBuffers(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1,
                                   int16_t* plane2, int16_t* plane3, int16_t rows, int16_t width, int32_t passThrough)
{
    above_ = above;
    band_ = band;
    below_ = below;
    plane1_ = plane1;
    plane2_ = plane2;
    plane3_ = plane3;
    rows_ = rows;
    width_ = width;
    passThrough_ = passThrough;
    return sdk_status::kOk;
}

SdkStatus SdkCfaFilter::SetStep(int16_t) { return sdk_status::kUnsupportedOperation; }
SdkStatus SdkCfaFilter::SetOutputMode(int32_t) { return sdk_status::kUnsupportedOperation; }
SdkStatus SdkCfaFilter::SetHorizontalThreshold(int32_t) { return sdk_status::kUnsupportedOperation; }
SdkStatus SdkCfaFilter::SetVerticalThreshold(int32_t) { return sdk_status::kUnsupportedOperation; }
SdkStatus SdkCfaFilter::SetFlatThreshold(int16_t) { return sdk_status::kUnsupportedOperation; }

SdkStatus SdkCfaFilter::PassThrough(int16_t*& out1, int16_t*& out2, int16_t*& out3)
{
    out1 = band_;
    out2 = band_;
    out3 = band_;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
