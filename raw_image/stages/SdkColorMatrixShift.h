#pragma once
// The pixel transform of the colour stage for three samples: rows applied with a
// power-of-two denominator, halves rounded up.
#include "raw_image/stages/SdkColorMatrix.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkColorMatrixShift : public SdkColorMatrix {
public:
    using SdkColorMatrix::SdkColorMatrix;
    virtual void TransformPixel(int32_t a, int32_t b, int32_t c, int32_t& out1, int32_t& out2, int32_t& out3) const;
};

}  // namespace TethrixSdk
