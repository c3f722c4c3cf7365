#pragma once
// Reads what a SimRaw file says about itself: the TIFF identity tags of IFD0 and the attribute
// table of private tag 65000. Written apart from the generator, so that each checks the other.
// Every offset and count is checked against the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simraw {

struct SimRawRecord {
    uint32_t id = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;
};

struct SimRawInfo {
    std::string make;
    std::string model;
    std::string date;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;  // IFD0 and its SubIFDs
    uint32_t tableVersion = 0;
    std::vector<SimRawRecord> records;
};

class SimRawParser {
public:
    // False, with the reason, for anything that is not a well-formed SimRaw file.
    static bool Parse(const uint8_t* data, size_t size, SimRawInfo& info, std::string& error);
    // The text simraw-dump prints: identity, then the records sorted by id.
    static std::string Dump(const SimRawInfo& info);
};

}  // namespace simraw
