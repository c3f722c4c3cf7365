#pragma once
// Walks the segments of a JPEG file's first bytes: tells a JPEG file from a TIFF file, finds
// where the TIFF structure of the Exif block starts, and records the positions of the JFIF,
// APP8 and Photoshop (APP13) segments that the JPEG image class rewrites.
#include <cstddef>
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct JpegMarkers {
    uint32_t jpegOffset = 0;  // TIFF structure behind APP1 "Exif\0\0"; 0 for a TIFF file
    uint32_t app0Position = 0;
    uint32_t app0Length = 0;
    uint16_t densityUnit = 0;  // JFIF fields: a scan keeps them when it finds no JFIF segment
    uint16_t xDensity = 0;
    uint32_t app8Position = 0;
    uint32_t app8Length = 0;
    uint32_t app13Position = 0;
    uint32_t app13LengthPlus2 = 0;
    uint32_t firstResourceSize = 0;
    uint32_t resolutionInfoPosition = 0;  // data of the 0x03ED resource
    uint32_t iptcDataPosition = 0;
    uint32_t iptcRecordPosition = 0;  // the APP13 segment
};

// Scans `length` valid bytes. 0 once APP1 is reached; 0x6832 without SOI, with a first segment
// longer than the bytes or a position that holds no marker; 0x6012 when a segment header, the
// head of APP13 or the TIFF header behind APP1 lies beyond the bytes. APP13 is examined only with `examineApp13`.
SdkStatus ScanJpegMarkers(const uint8_t* bytes, size_t length, bool examineApp13, JpegMarkers& markers);

}  // namespace TethrixSdk
