#pragma once
// Status codes of the mosaic, noise, sharpening and chroma stages beyond the image layer's
// common ones (raw_image/image/ImageStatus.h).
#include <cstdint>

namespace stage_status {

constexpr uint32_t kUnsupportedOperation = 0x4118;
constexpr uint32_t kOddMosaicRows = 0x6301;
constexpr uint32_t kOddMosaicWidth = 0x6302;
constexpr uint32_t kMissingMosaicRows = 0x6305;
constexpr uint32_t kTooFewSamples = 0x6F04;
constexpr uint32_t kLevelOutOfRange = 0x6F16;

}  // namespace stage_status
