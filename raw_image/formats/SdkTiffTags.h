#pragma once
// The numbers of the IFD tags the reader knows by name: the TIFF and Exif tags of a raw file's
// IFDs, and the private tags the files keep beside them. The private tags of a maker IFD go by
// their numbers alone (SdkTiffReaderMakerTags.cpp).
#include <cstdint>

namespace TethrixSdk {

namespace tiff_tag {

inline constexpr uint16_t kNewSubfileType = 254;
inline constexpr uint16_t kImageWidth = 256;
inline constexpr uint16_t kImageLength = 257;
inline constexpr uint16_t kBitsPerSample = 258;
inline constexpr uint16_t kCompression = 259;
inline constexpr uint16_t kPhotometricInterpretation = 262;
inline constexpr uint16_t kImageDescription = 270;
inline constexpr uint16_t kMake = 271;
inline constexpr uint16_t kModel = 272;
inline constexpr uint16_t kStripOffsets = 273;
inline constexpr uint16_t kSamplesPerPixel = 277;
inline constexpr uint16_t kRowsPerStrip = 278;
inline constexpr uint16_t kStripByteCounts = 279;
inline constexpr uint16_t kMinSampleValue = 280;
inline constexpr uint16_t kMaxSampleValue = 281;
inline constexpr uint16_t kXResolution = 282;
inline constexpr uint16_t kYResolution = 283;
inline constexpr uint16_t kPlanarConfiguration = 284;
inline constexpr uint16_t kGrayResponseUnit = 290;
inline constexpr uint16_t kGrayResponseCurve = 291;
inline constexpr uint16_t kResolutionUnit = 296;
inline constexpr uint16_t kSoftware = 305;
inline constexpr uint16_t kDateTime = 306;
inline constexpr uint16_t kArtist = 315;
inline constexpr uint16_t kSubIfds = 330;
inline constexpr uint16_t kModel2 = 33405;  // a second model text
inline constexpr uint16_t kCfaPattern = 33422;
inline constexpr uint16_t kMakerIfd = 33424;  // the offset of the maker IFD
inline constexpr uint16_t kExposureTime = 33434;
inline constexpr uint16_t kFNumber = 33437;
inline constexpr uint16_t kIptc = 33723;
inline constexpr uint16_t kExposureProgram = 34850;
inline constexpr uint16_t kExposureBiasValue = 37380;
inline constexpr uint16_t kSubjectDistance = 37382;
inline constexpr uint16_t kMeteringMode = 37383;
inline constexpr uint16_t kFlash = 37385;
inline constexpr uint16_t kFocalLength = 37386;
inline constexpr uint16_t kImageNumber = 37393;
inline constexpr uint16_t kExposureIndex = 37397;
inline constexpr uint16_t kSensingMethod = 37399;
inline constexpr uint16_t kBlock65535 = 65535;  // a 64-byte block of the camera's

}  // namespace tiff_tag

}  // namespace TethrixSdk
