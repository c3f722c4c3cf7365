#pragma once
// What the camera does to its own card: store a new picture as a file of the root directory
// (first free entry, first free clusters) and change a file's content in place.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/fatgen/SectorDevice.h"

namespace fatgen {

class FatCardEditor {
public:
    // False when the card cannot be read or has no room (nothing written then).
    static bool AddFile(SectorDevice& disk, const std::string& shortName, uint16_t date, uint16_t time,
                        const std::vector<uint8_t>& content);
    // True when the root holds a live file of that short name.
    static bool HasFile(SectorDevice& disk, const std::string& shortName);
    // Number of free data clusters, or -1 when the card cannot be read.
    static int64_t FreeClusters(SectorDevice& disk);
    // Whether AddFile would find room for a file of `bytes` bytes: a free root entry and clusters.
    static bool Fits(SectorDevice& disk, uint64_t bytes);
};

}  // namespace fatgen
