#include "raw_image/stages/SdkColorMatrixDelta.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

void SdkColorMatrixDelta::TransformPixel(int32_t a, int32_t b, int32_t c, int32_t& out1, int32_t& out2,
                                         int32_t& out3) const
{
    int32_t* outputs[3] = {&out1, &out2, &out3};
    for (int row = 0; row < 3; ++row) {
        const int64_t t = int64_t{numerators_[3 * row]} * a + int64_t{numerators_[3 * row + 2]} * c;
        const int64_t rounded = t >= 0 ? (t + half_) >> shift_ : -((half_ - t) >> shift_);
        *outputs[row] = ClipToRange(rounded + b);
    }
}

}  // namespace TethrixSdk
