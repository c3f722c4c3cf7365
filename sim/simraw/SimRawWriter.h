#pragma once
// Writes SimRaw pictures as compactly as a camera stores its raw files: little-endian TIFF with
// IFD0 the sensor's data (one 16-bit sample a pixel: a red-green/green-blue colour mosaic, or
// grey on a monochrome body), one SubIFD the thumbnail in 16-bit RGB (box averages, longest side
// at most 256), the attribute table in private tag 65000, and the camera's
// shooting data: a private IFD (tag 33424), an Exif IFD (34665) with an optional
// interoperability IFD (40965), and an optional GPS IFD (34853).
#include <cstdint>
#include <string>
#include <vector>

#include "sim/simraw/SimChart.h"
#include "sim/simraw/SimRawAttributes.h"

namespace simraw {

struct SimRawPicture {
    std::string make = "Talvo";
    std::string model = "TLX Pro Zeta";
    std::string date = "2026:01:01 12:00:00";  // YYYY:MM:DD HH:MM:SS
    int32_t width = 240;
    int32_t height = 160;
    uint32_t seed = 1;
    bool monochrome = false;        // also when the attributes say so (1951 = 1)
    SimRawAttributes attributes;    // written as given; see SimRawWriter::StandardAttributes and SimRawPresets
    uint64_t padTo = 0;             // pad with zero bytes up to this size when larger
    bool interoperability = false;  // an interoperability IFD below the Exif IFD
    bool gps = false;               // a GPS IFD
};

class SimRawWriter {
public:
    static std::vector<uint8_t> Write(const SimRawPicture& picture);
    // The identity and geometry attributes every picture carries.
    static SimRawAttributes StandardAttributes(const SimRawPicture& picture, const std::string& fileName,
                                               const std::string& serial, const std::string& firmware, int32_t number);
    // Factor from level 0 to the thumbnail (longest side at most 256).
    static int32_t ThumbnailFactor(int32_t width, int32_t height);
};

}  // namespace simraw
