#include "raw_image/image/ScsiRawGeometry.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kHeaderBytes = 2048;
constexpr uint32_t kColourThumbnailBit = 0x80;

struct SensorRow {
    uint16_t thumbnailWidth;
    uint16_t thumbnailHeight;
    uint32_t sensorWidth;
    uint32_t sensorHeight;
};

constexpr SensorRow kSensors[] = {
    {160, 128, 1280, 1024},
    {192, 128, 1536, 1024},
    {192, 128, 3072, 2048},
};

}  // namespace

SdkStatus GetScsiRawGeometry(uint32_t code, ScsiRawGeometry& geometry)
{
    const uint32_t sensor = code & 0x0F;
    if (sensor >= sizeof kSensors / sizeof kSensors[0]) return sdk_status::kUnknownScsiModel;
    const SensorRow& row = kSensors[sensor];
    const uint32_t thumbnailBytesPerPixel = (code & kColourThumbnailBit) ? 3 : 1;
    geometry.thumbnailWidth = row.thumbnailWidth;
    geometry.thumbnailHeight = row.thumbnailHeight;
    geometry.sensorWidth = row.sensorWidth;
    geometry.sensorHeight = row.sensorHeight;
    geometry.fileSize = kHeaderBytes + uint32_t{row.thumbnailWidth} * row.thumbnailHeight * thumbnailBytesPerPixel +
                        row.sensorWidth * row.sensorHeight;
    return sdk_status::kOk;
}

int32_t FindScsiRawModel(uint32_t width, uint32_t height)
{
    if (width == 1280 && height == 1024) return 0;
    if (width == 1536 && height == 1024) return 1;
    return 2;
}

}  // namespace TethrixSdk
