#pragma once
// Free helpers shared by the raw image layer: TIFF field sizes, buffer copies, bits and
// byte order, rectangle rotation, nibbles, plane copies and date conversions.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

// Broken-down time as the image descriptor keeps it: seconds, minutes, hours, day,
// month - 1, year - 1900, day of week, day of year, daylight flag (the last three -1).
struct SdkTimeFields {
    int16_t fields[9] = {};
};

uint16_t TiffTypeSize(uint16_t type);

SdkStatus CopyToNewBuffer(const uint8_t* source, int32_t length, std::unique_ptr<uint8_t[]>& out, int32_t& outLength);

bool HighestBitIndex(int32_t value, int32_t& index);

// Turns the rectangle (SdkRect16 of the C interface) inside a W x H frame; 0x4308 for an angle
// other than 0, +-90, +-180, +-270.
SdkStatus RotateRect(SdkRect16& rect, int32_t frameWidth, int32_t frameHeight, float angle);

void PackNibbles(int32_t high, int32_t low, uint8_t& out);
void UnpackNibbles(uint8_t byte, uint8_t& high, uint8_t& low);

void SplitRgb8(uint16_t* red, uint16_t* green, uint16_t* blue, const uint8_t* source, size_t count, int32_t shift);

void CopyPlaneRegion16(const uint16_t* plane, const SdkRect16& rect, size_t rowStride, uint16_t* destination);

int64_t DosDateTimeToTime(uint16_t dosDate, uint16_t dosTime, int64_t& out);

// Reads "YYYY:MM:DD HH:MM:SS" from a field of `count` bytes; parts beyond the field read as 0.
void ParseDateTimeText(const char* text, size_t count, SdkTimeFields& out);

SdkStatus MapImageError(SdkStatus status);

void PutUInt16LE(uint16_t value, uint8_t* out);
void PutUInt16BE(uint16_t value, uint8_t* out);

inline bool FitsInt16(int64_t value) { return value >= INT16_MIN && value <= INT16_MAX; }
void ToLittleEndian16(uint16_t value, uint16_t& out);
void ToBigEndian16(uint16_t value, uint16_t& out);
uint32_t ToLittleEndian32(uint32_t value);
uint32_t ToBigEndian32(uint32_t value);
uint32_t FromBigEndian32(uint32_t word);

}  // namespace TethrixSdk
