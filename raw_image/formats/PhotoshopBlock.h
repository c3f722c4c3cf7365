#pragma once
// The Photoshop APP13 segment that JPEG files of the SDK carry: the IPTC-NAA record as its first
// resource, then eleven fixed resources, among them the resolution (0x03ED) and a 64 x 64 JFIF
// thumbnail. Camera JPEG images insert or replace it; the JPEG conversion writes it behind the
// JFIF header. All numbers are big-endian.
#include <cstdint>
#include <vector>

#include "raw_image/formats/ImageExtensionRecords.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace photoshop_block {

constexpr uint32_t kHeadBytes = 30;        // marker, length, identifier, IPTC resource header
constexpr uint32_t kResourceBytes = 1070;  // the eleven resources behind the IPTC data
constexpr uint32_t kResolutionDataBytes = 16;
// The largest IPTC record whose segment length still fits its 16-bit field.
constexpr uint32_t kMaxIptcBytes = 64436;

}  // namespace photoshop_block

// The 16 bytes of a resolution resource: horizontal and vertical resolution as 16.16 fixed point
// pixels per inch, each followed by the unit and 1. 0x410D without a record or destination.
SdkStatus BuildResolutionData(const SdkResolutionExtension* resolution, uint8_t* out);

// The whole segment from its FF ED marker on: 1100 bytes plus the IPTC data (padded to even).
// 0x410D without a resolution record, 0x6F1E for IPTC data the segment cannot hold (over
// kMaxIptcBytes), 0x6F01 without memory.
SdkStatus BuildPhotoshopBlock(const uint8_t* iptc, uint32_t length, const SdkResolutionExtension* resolution,
                              std::vector<uint8_t>& block);

}  // namespace TethrixSdk
