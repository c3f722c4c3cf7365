#pragma once
// Status codes of the JPEG side of the raw image layer: camera JPEG images, the decode of their
// data and the conversion of images to JPEG files. The library stage codes tell where inside the
// JPEG library a failure happened.
#include <cstdint>

namespace jpeg_status {

constexpr uint32_t kConversionStart = 0x6801;
constexpr uint32_t kUnknownModel = 0x6802;
constexpr uint32_t kNoMemory = 0x6804;
constexpr uint32_t kThumbnailSize = 0x6811;
constexpr uint32_t kNotSupported = 0x6812;
constexpr uint32_t kNoPresetValues = 0x6813;
constexpr uint32_t kStreamMismatch = 0x6815;

// Decompression stages.
constexpr uint32_t kErrorManagerStage = 0x6816;
constexpr uint32_t kCreateStage = 0x6817;
constexpr uint32_t kReadHeaderStage = 0x6818;
constexpr uint32_t kDimensionsStage = 0x6819;
constexpr uint32_t kStartStage = 0x681A;
constexpr uint32_t kScanlinesStage = 0x681B;
constexpr uint32_t kFinishStage = 0x681C;
constexpr uint32_t kDestroyStage = 0x681D;

// A decode that finished with warnings: one, two to five, more than five.
constexpr uint32_t kOneWarning = 0x681E;
constexpr uint32_t kSomeWarnings = 0x681F;
constexpr uint32_t kManyWarnings = 0x6820;

// Compression stages.
constexpr uint32_t kCompressCreateStage = 0x6821;
constexpr uint32_t kDefaultsStage = 0x6823;
constexpr uint32_t kQuantTableStage = 0x6824;
constexpr uint32_t kCompressStartStage = 0x6825;
constexpr uint32_t kWriteScanlinesStage = 0x6826;
constexpr uint32_t kAfterFailureStage = 0x6827;
constexpr uint32_t kConversionNotAllowed = 0x682B;
constexpr uint32_t kBadOption = 0x682D;
constexpr uint32_t kCompressFinishStage = 0x682E;
constexpr uint32_t kCompressDestroyStage = 0x682F;
constexpr uint32_t kNoStage = 0x6831;

constexpr uint32_t kJpegWhiteBalanceFile = 0x6609;
constexpr uint32_t kWideWhiteBalanceFile = 0x660D;
constexpr uint32_t kReservedJpeg = 0x6226;
constexpr uint32_t kReservedWide = 0x6253;
constexpr uint32_t kExtensionNotTaken = 0x4115;

constexpr uint32_t kRasterNotLoaded = 0x6F0F;
constexpr uint32_t kNoRaster = 0x6F10;
constexpr uint32_t kWideNotSupported = 0x6F11;

inline bool IsWarning(uint32_t status)
{
    return status == kOneWarning || status == kSomeWarnings || status == kManyWarnings;
}

}  // namespace jpeg_status
