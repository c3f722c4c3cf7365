#include "raw_image/stages/SdkCfaQuadSplit.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkCfaQuadSplit::SetStep(int16_t step)
{
    step_ = step;
    return sdk_status::kOk;
}

SdkStatus SdkCfaQuadSplit::Process(int16_t*& out1, int16_t*& out2, int16_t*& out3)
{
    if (passThrough_) return PassThrough(out1, out2, out3);
    out1 = plane1_;
    out2 = plane2_;
    out3 = plane3_;
    if (step_ <= 0 || !band_ || !plane1_ || !plane2_ || !plane3_) return sdk_status::kOk;
    const int32_t outRows = rows_ / 2 / step_;
    const int32_t outColumns = width_ / 2 / step_;
    const ptrdiff_t d = 2 * step_;
    ForEachRowRange(execution_, 0, outRows, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            const int16_t* even = band_ + d * i * width_;
            const int16_t* odd = even + width_;
            const ptrdiff_t out = static_cast<ptrdiff_t>(i) * outColumns;
            for (int32_t j = 0; j < outColumns; ++j) {
                plane1_[out + j] = even[d * j];
                plane2_[out + j] = even[d * j + 1];
                plane3_[out + j] = odd[d * j];
            }
        }
    });
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
