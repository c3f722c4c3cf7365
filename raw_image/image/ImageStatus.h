#pragma once
// Status codes of the raw image layer. Image operations return uint32_t so that a
// source's own answer (such as the busy answer 0x1F0000) passes through whole.
#include <cstdint>

namespace image_status {

constexpr uint32_t kOk = 0;
constexpr uint32_t kUnknownTiffType = 0x4105;
constexpr uint32_t kNoMemoryForCopy = 0x410C;
constexpr uint32_t kBadArgument = 0x410D;
constexpr uint32_t kBadOutputType = 0x4113;
constexpr uint32_t kHiddenReadOnly = 0x4116;
constexpr uint32_t kUnsupportedFileVersion = 0x411A;
constexpr uint32_t kBadFlags = 0x411B;
constexpr uint32_t kUnknownHidden = 0x4121;
constexpr uint32_t kSubSampleRange = 0x4304;
constexpr uint32_t kSubSampleOdd = 0x4305;
constexpr uint32_t kBadWhiteBalanceType = 0x4307;
constexpr uint32_t kBadAngle = 0x4308;
constexpr uint32_t kHeaderOfOtherFamily = 0x4408;
// An image class or develop step this build does not provide.
constexpr uint32_t kNotSupported = 0x5305;

constexpr uint32_t kFileCorrupt = 0x6002;
constexpr uint32_t kNotTiff = 0x6003;
constexpr uint32_t kNoMemory = 0x6004;
constexpr uint32_t kDescriptionTooLong = 0x6007;
constexpr uint32_t kNoDescription = 0x6008;
constexpr uint32_t kNoProcessBlock = 0x600A;
constexpr uint32_t kNewerFileVersion = 0x6009;
constexpr uint32_t kTagNotFound = 0x600B;
constexpr uint32_t kZeroDenominator = 0x600E;
constexpr uint32_t kNoSuchExtension = 0x6010;
constexpr uint32_t kBeyondHeader = 0x6012;

constexpr uint32_t kMatrixSizeMismatch = 0x6402;
constexpr uint32_t kMatrixUndefined = 0x6403;

constexpr uint32_t kNoWhiteBalanceFile = 0x6607;

// A white-balance request of the raw classes.
constexpr uint32_t kPresetWithoutValues = 0x6F0B;
constexpr uint32_t kBadToneChoice = 0x6F0D;
constexpr uint32_t kBadBalanceRequest = 0x6F12;
constexpr uint32_t kBadBalancePreset = 0x6F13;
constexpr uint32_t kBadBalanceValues = 0x6F14;
constexpr uint32_t kNoAdjustmentBlock = 0x6F1B;
// A tone curve whose anchors cannot be fitted.
constexpr uint32_t kCurveFault = 0x6F1A;
// CheckFileVersion: a file version newer than the image class reads.
constexpr uint32_t kNewerClassVersion = 0x6013;

constexpr uint32_t kJpegFileErrorBase = 0x6800;
constexpr uint32_t kNoJpegMarkers = 0x6832;

constexpr uint32_t kUnknownScsiModel = 0x6901;

constexpr uint32_t kLookOutOfRange = 0x6A02;
constexpr uint32_t kLookCurveMissing = 0x6A04;
constexpr uint32_t kLookTransformMissing = 0x6A05;

constexpr uint32_t kOutOfMemory = 0x6F01;
constexpr uint32_t kWindowNegative = 0x6F06;
constexpr uint32_t kWindowTooSmall = 0x6F07;
constexpr uint32_t kWindowPastFrame = 0x6F08;
constexpr uint32_t kWindowOdd = 0x6F09;
constexpr uint32_t kMissingBuffer = 0x6F0A;
constexpr uint32_t kCorruptStream = 0x6F0C;
constexpr uint32_t kLookNameMissing = 0x6F0D;
constexpr uint32_t kBadSaturationMode = 0x6F0D;
constexpr uint32_t kWindowStartsOutside = 0x6F0E;
constexpr uint32_t kWhiteBalanceModeFlags = 0x6F12;
constexpr uint32_t kMatrixNotInTable = 0x6F13;
constexpr uint32_t kWhiteBalancePresetIndex = 0x6F13;
constexpr uint32_t kTypeWithPresetFive = 0x6F15;
constexpr uint32_t kValueOutOfRange = 0x6F16;
constexpr uint32_t kNoSharpening = 0x6F17;
constexpr uint32_t kUnequalRowSums = 0x6F18;
constexpr uint32_t kFeatureLevelMissing = 0x6F19;
constexpr uint32_t kIptcOnCamera = 0x6F1D;
constexpr uint32_t kDirectoryFull = 0x6F1F;
constexpr uint32_t kBadResolutionValue = 0x6F29;
constexpr uint32_t kBadResolutionUnit = 0x6F2A;

}  // namespace image_status
