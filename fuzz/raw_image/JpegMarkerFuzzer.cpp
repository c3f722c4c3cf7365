// Feeds arbitrary bytes to the marker scan, with and without the walk through the Photoshop
// resources. The TIFF header and the resolution data it reports lie in the bytes; the IPTC
// block lies in its segment, which may go on beyond the bytes of the file's start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raw_image/image/JpegMarkerScan.h"

using namespace TethrixSdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the valid bytes is caught.
    const std::vector<uint8_t> buffer(data, data + size);
    for (bool examineApp13 : {false, true}) {
        JpegMarkers markers;
        if (ScanJpegMarkers(buffer.data(), buffer.size(), examineApp13, markers) != 0) continue;
        if (markers.jpegOffset != 0 && markers.jpegOffset + 12 > size) std::abort();
        if (markers.resolutionInfoPosition != 0 && markers.resolutionInfoPosition + 16 > size) std::abort();
    }
    return 0;
}
