#include "raw_image/stages/SdkSensorCorrection.h"

#include <algorithm>
#include <cstring>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkSensorCorrection::LoadCalibration(const char*, const char*, int32_t, int32_t) { return sdk_status::kOk; }

SdkStatus SdkSensorCorrection::SetShading(const ShadingCoefficients&, const ShadingCoefficients&, int32_t, int32_t)
{
    return sdk_status::kOk;
}

SdkStatus SdkSensorCorrection::SetRowLength(int32_t length)
{
    rowLength_ = static_cast<uint16_t>(std::clamp(length, 0, 0xFFFF));
    return sdk_status::kOk;
}

SdkStatus SdkSensorCorrection::SetMode(int32_t mode)
{
    mode_ = mode;
    return sdk_status::kOk;
}

SdkStatus SdkSensorCorrection::GetCalibrationName(uint32_t& length, char*) const
{
    length = 0;
    return sdk_status::kOk;
}

SdkStatus SdkSensorCorrection::Correct(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows)
{
    switch (mode_) {
    case 0:
        return CorrectMosaic(x, y, source, destination, rows);
    case 1:
        return CorrectPlane(x, y, source, destination, rows);
    case 2:
        return CopyPlane(x, y, source, destination, rows);
    default:
        return sdk_status::kBadMode;
    }
}

SdkStatus SdkSensorCorrection::CopyPlane(int32_t, int32_t, const int16_t* source, int16_t* destination, int32_t rows)
{
    if (source == nullptr || destination == nullptr) return sdk_status::kUnpackNoBuffer;
    if (source != destination && rows > 0)
        std::memmove(destination, source, static_cast<size_t>(rows) * rowLength_ * sizeof(int16_t));
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
