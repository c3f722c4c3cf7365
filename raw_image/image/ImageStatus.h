#pragma once
// Status codes of the raw image layer. Image operations return uint32_t so that a
// source's own answer (such as the busy answer 0x1F0000) passes through whole.
#include <cstdint>

namespace image_status {

constexpr uint32_t kOk = 0;
constexpr uint32_t kNoMemoryForCopy = 0x410C;
constexpr uint32_t kBadArgument = 0x410D;
constexpr uint32_t kBadAngle = 0x4308;

constexpr uint32_t kFileCorrupt = 0x6002;
constexpr uint32_t kNotTiff = 0x6003;
constexpr uint32_t kNoMemory = 0x6004;
constexpr uint32_t kNoDescription = 0x6008;
constexpr uint32_t kNewerFileVersion = 0x6009;
constexpr uint32_t kTagNotFound = 0x600B;
constexpr uint32_t kZeroDenominator = 0x600E;
constexpr uint32_t kBeyondHeader = 0x6012;

constexpr uint32_t kMatrixSizeMismatch = 0x6402;
constexpr uint32_t kMatrixUndefined = 0x6403;

constexpr uint32_t kJpegFileErrorBase = 0x6800;

constexpr uint32_t kUnknownScsiModel = 0x6901;

constexpr uint32_t kLookOutOfRange = 0x6A02;
constexpr uint32_t kLookCurveMissing = 0x6A04;
constexpr uint32_t kLookTransformMissing = 0x6A05;

constexpr uint32_t kOutOfMemory = 0x6F01;
constexpr uint32_t kMissingBuffer = 0x6F0A;
constexpr uint32_t kCorruptStream = 0x6F0C;
constexpr uint32_t kLookNameMissing = 0x6F0D;
constexpr uint32_t kMatrixNotInTable = 0x6F13;
constexpr uint32_t kUnequalRowSums = 0x6F18;

}  // namespace image_status
