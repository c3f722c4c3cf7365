#pragma once
// The type signatures that open a profile tag's bytes, as big-endian numbers of their four
// letters: the decoder of private tags and the check of the counts lcms2 reads both go by them.
#include <cstdint>

namespace Platform::cms::tag_type {

constexpr uint32_t kText = 0x74657874;             // 'text'
constexpr uint32_t kTextDescription = 0x64657363;  // 'desc'
constexpr uint32_t kMultiLocalized = 0x6D6C7563;   // 'mluc'
constexpr uint32_t kUInt32Array = 0x75693332;      // 'ui32'
constexpr uint32_t kUInt16Array = 0x75693136;      // 'ui16'
constexpr uint32_t kUInt8Array = 0x75693038;       // 'ui08'
constexpr uint32_t kCurve = 0x63757276;            // 'curv'
constexpr uint32_t kParametric = 0x70617261;       // 'para'
constexpr uint32_t kLut8 = 0x6D667431;             // 'mft1'
constexpr uint32_t kLut16 = 0x6D667432;            // 'mft2'
constexpr uint32_t kLutAToB = 0x6D414220;          // 'mAB '
constexpr uint32_t kLutBToA = 0x6D424120;          // 'mBA '
constexpr uint32_t kMultiProcess = 0x6D706574;     // 'mpet'
constexpr uint32_t kCurveSet = 0x63767374;         // 'cvst'
constexpr uint32_t kMatrixElement = 0x6D617466;    // 'matf'
constexpr uint32_t kTableElement = 0x636C7574;     // 'clut'
constexpr uint32_t kFormulaSegment = 0x70617266;   // 'parf'
constexpr uint32_t kSampledSegment = 0x73616D66;   // 'samf'

}  // namespace Platform::cms::tag_type
