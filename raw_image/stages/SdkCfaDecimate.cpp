#include "raw_image/stages/SdkCfaDecimate.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkCfaDecimate::Process(int16_t*& out1, int16_t*& out2, int16_t*& out3)
{
    if (passThrough_ || step_ < 1) return PassThrough(out1, out2, out3);
    out1 = out2 = out3 = plane1_;
    if (!band_ || !plane1_) return sdk_status::kOk;
    const ptrdiff_t d = 2 * step_;
    const int32_t outRows = static_cast<int32_t>(rows_ / d);
    const int32_t outColumns = static_cast<int32_t>(width_ / d);
    ForEachRowRange(execution_, 0, outRows, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            const int16_t* row = band_ + d * i * width_;
            int16_t* out = plane1_ + static_cast<ptrdiff_t>(i) * outColumns;
            for (int32_t j = 0; j < outColumns; ++j) out[j] = row[d * j];
        }
    });
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
