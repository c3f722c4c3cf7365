#include "raw_image/image/CameraLineSettings.h"

namespace TethrixSdk {

CameraLineSettings::CameraLineSettings(const SdkDriverSettings& s, int32_t cameraLine)
{
    switch (cameraLine) {
    case 1:
        hiSat_ = s.m5HiSatMatrix, loSat_ = s.m5LoSatMatrix, rgb_ = s.m5RgbMatrix;
        gammas_ = &s.m5Gammas, illuminants_ = &s.m5Illuminants, points_ = &s.m5Points;
        break;
    case 2:
        hiSat_ = s.m6HiSatMatrix, loSat_ = s.m6LoSatMatrix, rgb_ = s.m6RgbMatrix;
        gammas_ = &s.m6Gammas, illuminants_ = &s.m6Illuminants, points_ = &s.m6Points;
        break;
    default:
        hiSat_ = s.m3HiSatMatrix, loSat_ = s.m3LoSatMatrix, rgb_ = s.m3RgbMatrix;
        gammas_ = &s.m3Gammas, illuminants_ = &s.m3Illuminants, points_ = &s.m3Points;
        break;
    }
}

std::array<uint16_t, 3> CameraLineSettings::WhiteBalance(Illuminant illuminant) const
{
    const int16_t* values = (*illuminants_)[static_cast<int>(illuminant)];
    return {static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]), static_cast<uint16_t>(values[2])};
}

uint32_t CameraLineSettings::Point(TonePoint point) const
{
    const int16_t* pair = (*points_)[static_cast<int>(point)];
    return static_cast<uint16_t>(pair[0]) | (uint32_t{static_cast<uint16_t>(pair[1])} << 16);
}

}  // namespace TethrixSdk
