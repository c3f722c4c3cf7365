#pragma once
// The driver settings of one camera line (profile keys M3, M5, M6 for lines 0, 1, 2; any
// other line uses the M3 values): colour matrices, gammas, white-balance triples and tone
// points, read through the record's named fields.
#include <array>
#include <cstdint>

#include "sdk_base/source/SdkDriverSettings.h"

namespace TethrixSdk {

enum class Illuminant { Day = 0, Tungsten = 1, Fluorescent = 2, Flash = 3, None = 4 };
enum class TonePoint { Start = 0, Stop = 1, Centre = 2, SaturationStart = 3, SaturationStop = 4 };

class CameraLineSettings {
public:
    CameraLineSettings(const SdkDriverSettings& settings, int32_t cameraLine);

    const int16_t* HighSaturationMatrix() const { return hiSat_; }
    const int16_t* LowSaturationMatrix() const { return loSat_; }
    const int16_t* RgbMatrix() const { return rgb_; }
    std::array<uint16_t, 3> WhiteBalance(Illuminant illuminant) const;
    // x in the low 16 bits, y in the high 16 bits.
    uint32_t Point(TonePoint point) const;
    // The first value of the MONO and COLOR pairs.
    // The first values of the MONO and COLOR pairs.
    double MonoGamma() const { return (*gammas_)[0][0]; }
    double ColourGamma() const { return (*gammas_)[1][0]; }

private:
    const int16_t* hiSat_;
    const int16_t* loSat_;
    const int16_t* rgb_;
    const double (*gammas_)[4][2];
    const int16_t (*illuminants_)[5][3];
    const int16_t (*points_)[5][2];
};

}  // namespace TethrixSdk
