#pragma once
// Geometry of the raw files of the SCSI camera family: a 2048-byte header, the
// thumbnail, then one byte per sensor pixel.
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct ScsiRawGeometry {
    uint16_t thumbnailWidth = 0;
    uint16_t thumbnailHeight = 0;
    uint32_t sensorWidth = 0;
    uint32_t sensorHeight = 0;
    uint32_t fileSize = 0;
};

// Uses bits 0-3 (sensor) and bit 7 (colour thumbnail) of `code` only, so either the
// model-code byte or a 32-bit format value may be given. Unknown sensors: 0x6901,
// the record untouched.
SdkStatus GetScsiRawGeometry(uint32_t code, ScsiRawGeometry& geometry);

// Camera line of a sensor size: 0 for 1280 x 1024, 1 for 1536 x 1024, 2 otherwise.
int32_t FindScsiRawModel(uint32_t width, uint32_t height);

}  // namespace TethrixSdk
