#pragma once
// Shading correction: the two non-green colours are multiplied by a smooth quadratic gain surface
// of the raster position, in 20-bit fixed point (1.0 = 0x100000):
//   S(x, y) = ((a1 x^2 + a3 y^2) >> 10) + a2 x + a4 y + a5
// with a1..a5 = k1..k5 for colour 2 and m1..m5 for colour 3. Greens are only limited to the
// maximum.
#include "raw_image/stages/SdkSensorCorrection.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkShadingCorrection : public SdkSensorCorrection {
public:
    std::unique_ptr<SdkSensorCorrection> Clone() const override;

    // 0x6501 for an odd row length.
    SdkStatus SetShading(const ShadingCoefficients& colour2, const ShadingCoefficients& colour3, int32_t rowLength,
                         int32_t maximum) override;
    SdkStatus CheckCalibration() const override { return sdk_status::kOk; }
    SdkStatus CorrectPlane(int32_t, int32_t, const int16_t*, int16_t*, int32_t) override { return sdk_status::kOk; }
    // 0x6501 odd rows, 0x6502 odd first row, 0x6503 a null buffer.
    SdkStatus CorrectMosaic(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows) override;
    SdkStatus CorrectThumbnailPlane(const int16_t*, int16_t*, int32_t, int32_t, int32_t, int32_t) override
    {
        return sdk_status::kOk;
    }
    SdkStatus CorrectThumbnail(const int16_t* in2, const int16_t* inG, const int16_t* in3, int16_t* out2, int16_t* outG,
                               int16_t* out3, int32_t x, int32_t y, int32_t rows, int32_t step) override;

    static int64_t Surface(const ShadingCoefficients& a, int64_t x, int64_t y);

private:
    int16_t Shade(int32_t sample, int64_t surface) const;
    int16_t Limit(int32_t sample) const;

    ShadingCoefficients colour2_{};
    ShadingCoefficients colour3_{};
};

}  // namespace TethrixSdk
