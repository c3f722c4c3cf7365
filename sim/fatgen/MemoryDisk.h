#pragma once
// A sparse disk in memory: unwritten sectors read as zero.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/fatgen/SectorDevice.h"

namespace fatgen {

class MemoryDisk final : public SectorDevice {
public:
    explicit MemoryDisk(uint64_t sectorCount) : sectorCount_(sectorCount) {}

    uint64_t SectorCount() const override { return sectorCount_; }
    bool ReadSector(uint64_t lba, uint8_t* out) override;
    bool WriteSector(uint64_t lba, const uint8_t* data) override;

    // `bytes` laid from sector `firstLba` on (the last sector zero-padded); false past the end.
    bool Load(uint64_t firstLba, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Bytes(uint64_t firstLba, uint64_t count);

private:
    uint64_t sectorCount_;
    std::map<uint64_t, std::array<uint8_t, kSectorBytes>> sectors_;
};

}  // namespace fatgen
