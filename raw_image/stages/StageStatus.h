#pragma once
// Status codes of the develop stages and pipelines beyond the image layer's common ones
// (raw_image/image/ImageStatus.h).
#include <cstdint>

namespace stage_status {

constexpr uint32_t kRenderStopped = 0x4205;
constexpr uint32_t kUnsupportedOperation = 0x4118;
constexpr uint32_t kOddMosaicRows = 0x6301;
constexpr uint32_t kOddMosaicWidth = 0x6302;
constexpr uint32_t kMissingMosaicRows = 0x6305;
constexpr uint32_t kBadTable = 0x6401;
constexpr uint32_t kNoCurveTable = 0x6404;
constexpr uint32_t kShadingOddRows = 0x6501;
constexpr uint32_t kShadingOddFirstRow = 0x6502;
constexpr uint32_t kShadingNoBuffer = 0x6503;
constexpr uint32_t kUnpackNoBuffer = 0x6601;
constexpr uint32_t kFlatFieldOddRows = 0x6701;
constexpr uint32_t kFlatFieldOddFirstRow = 0x6702;
constexpr uint32_t kFlatFieldNoBuffer = 0x6703;
constexpr uint32_t kFlatFieldNoMemory = 0x6706;
constexpr uint32_t kFlatFieldEvenColumn = 0x6707;
constexpr uint32_t kNoColourManager = 0x6202;
constexpr uint32_t kColourNoMemory = 0x6225;
constexpr uint32_t kProfileWithCameraRgb = 0x624C;
constexpr uint32_t kZeroOutputScale = 0x6603;
constexpr uint32_t kThumbnailLargerThanStored = 0x6811;
constexpr uint32_t kTooFewSamples = 0x6F04;
constexpr uint32_t kSaturatedClick = 0x6F05;
constexpr uint32_t kBadMode = 0x6F0B;
constexpr uint32_t kEmptyClick = 0x6F0E;
constexpr uint32_t kRasterIncomplete = 0x6F0F;
constexpr uint32_t kZeroNeutralValue = 0x6F14;
constexpr uint32_t kLevelOutOfRange = 0x6F16;

}  // namespace stage_status
