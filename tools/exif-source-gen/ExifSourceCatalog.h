#pragma once
// The Exif sources of the export tests and the Exif fuzz seeds: TIFF sources in both byte
// orders with IFD0, the private IFD (33424), the Exif IFD, a GPS IFD and SubIFDs; JPEG sources
// with the Exif APP1 first, after an APP0, or after a DQT; and broken variants of both.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/exif-source-gen/ExifTiffWriter.h"

namespace exifgen {

// The values the full sources carry where the tests look at them.
namespace known {
constexpr uint32_t kPrivateExposure[2] = {1, 125};  // private IFD: 1/125 s, f/8, index 100
constexpr uint32_t kPrivateFNumber[2] = {8, 1};
constexpr uint32_t kPrivateExposureIndex[2] = {100, 1};
constexpr uint32_t kExifExposure[2] = {1, 60};  // the Exif IFD's own, which lose to the private IFD
constexpr uint32_t kExifExposureIndex[2] = {200, 1};
inline const char* const kMake = "Talvo";
inline const char* const kModel = "TLX Pro Zeta";
inline const char* const kCopyright = "(c) Studio Nord 2026";
inline const char* const kDateOriginal = "2026:03:14 09:26:53";
}  // namespace known

struct TiffSourceOptions {
    ByteOrder order = ByteOrder::kLittle;
    int subIfds = 1;  // 0, 1 or 3 SubIFDs in tag 330
    bool gps = true;
    bool interop = false;  // 40965 in the Exif IFD, pointing at an interoperability IFD
    // 37397 in IFD0 as the only exposure index (none in the private or the Exif IFD).
    bool exposureIndexInIfd0 = false;
    bool privateIfd = true;
    // When not 0, the first SubIFD starts at this offset: a legal file whose SubIFD lies past
    // the bytes an Exif reader buffers.
    uint64_t firstSubIfdAt = 0;
};

enum class JpegLayout { kApp1First, kApp0ThenApp1, kDqtThenApp1 };

struct NamedSource {
    std::string name;
    std::vector<uint8_t> bytes;
};

class ExifSourceCatalog {
public:
    static std::vector<uint8_t> TiffSource(const TiffSourceOptions& options);
    // A small real JPEG with `tiff` as the TIFF block of its APP1 "Exif" segment.
    static std::vector<uint8_t> JpegSource(const std::vector<uint8_t>& tiff, JpegLayout layout);

    // Broken sources.
    static std::vector<uint8_t> Ifd0At(uint32_t offset);
    static std::vector<uint8_t> ExifIfdBeyondBuffer();  // Exif IFD at 1.2 MB of a 1.5 MB file
    static std::vector<uint8_t> ManyEntries(uint32_t count, ByteOrder order);
    static std::vector<uint8_t> ValuesPastBuffer();
    static std::vector<uint8_t> OverflowingCounts();
    static std::vector<uint8_t> ZeroRationals(bool zeroNumerators);
    static std::vector<uint8_t> GpsRationalCount(uint32_t count);
    static std::vector<uint8_t> ShortApp1();
    static std::vector<uint8_t> FirstBytes(size_t size);

    // Every source above under a file name, good ones first.
    static std::vector<NamedSource> All();
};

}  // namespace exifgen
