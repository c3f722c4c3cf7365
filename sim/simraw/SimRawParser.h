#pragma once
// Reads what a SimRaw file says about itself: the TIFF identity tags of IFD0, where the pixels
// of each level lie, and the attribute table of private tag 65000. Written apart from the
// generator, so that each checks the other. Every offset and count is checked against the
// data, in 64-bit arithmetic.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace simraw {

struct SimRawRecord {
    uint32_t id = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;
};

// One resolution level stored as a single strip of 16-bit little-endian samples.
struct SimRawLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t offset = 0;   // of the strip; width * height * samples * 2 bytes
    uint32_t samples = 3;  // 3: RGB; 1: the sensor's own samples
    bool mosaic = false;   // one sample: a red-green/green-blue colour mosaic (else grey)
};

struct SimRawInfo {
    std::string make;
    std::string model;
    std::string date;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;  // IFD0 and its SubIFDs
    // The readable levels in file order (IFD0, then the SubIFDs); a level that is not a single
    // uncompressed strip of 16-bit RGB or sensor samples inside the file ends the list.
    std::vector<SimRawLevel> pixelLevels;
    uint64_t tableEntryAt = 0;  // the 12-byte IFD0 entry of tag 65000
    uint64_t tableAt = 0;
    uint64_t tableLength = 0;
    uint32_t tableVersion = 0;
    std::vector<SimRawRecord> records;
};

class SimRawParser {
public:
    // Copies `length` bytes at `offset` into `out`; false when it cannot.
    using ReadFn = std::function<bool(uint64_t offset, size_t length, uint8_t* out)>;

    // False, with the reason, for anything that is not a well-formed SimRaw file.
    static bool Parse(const uint8_t* data, size_t size, SimRawInfo& info, std::string& error);
    // The same over a file of `size` bytes that is read piecewise.
    static bool Parse(const ReadFn& read, uint64_t size, SimRawInfo& info, std::string& error);
    // The text simraw-dump prints: identity, then the records sorted by id.
    static std::string Dump(const SimRawInfo& info);
};

}  // namespace simraw
