#pragma once
// The pixel transform of the colour stage for a green sample and two colour differences:
// the middle column is unused and halves round away from zero.
#include "raw_image/stages/SdkColorMatrix.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkColorMatrixDelta : public SdkColorMatrix {
public:
    using SdkColorMatrix::SdkColorMatrix;
    // a and c are colour differences, b the green sample.
    virtual void TransformPixel(int32_t a, int32_t b, int32_t c, int32_t& out1, int32_t& out2, int32_t& out3) const;
};

}  // namespace TethrixSdk
