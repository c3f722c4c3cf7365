#pragma once
// 512-byte sectors addressed from 0: what the FAT builder, checker and editor work on.
#include <cstdint>

namespace fatgen {

constexpr uint32_t kSectorBytes = 512;

class SectorDevice {
public:
    virtual ~SectorDevice() = default;
    virtual uint64_t SectorCount() const = 0;
    // False beyond the capacity.
    virtual bool ReadSector(uint64_t lba, uint8_t* out) = 0;
    virtual bool WriteSector(uint64_t lba, const uint8_t* data) = 0;
};

}  // namespace fatgen
