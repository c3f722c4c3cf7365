#pragma once
// The memory card of the simulated SCSI camera: sparse 512-byte sectors (unwritten ones read
// as zero), a capacity of heads x cylinders x sectors per track, read and write counters,
// and sectors chosen to fail.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/fatgen/FatCardImageBuilder.h"
#include "sim/fatgen/SectorDevice.h"

namespace simscsi {

class SectorStore final : public fatgen::SectorDevice {
public:
    explicit SectorStore(fatgen::FatGeometry geometry) : geometry_(geometry) {}

    const fatgen::FatGeometry& Geometry() const { return geometry_; }
    uint64_t SectorCount() const override { return geometry_.Capacity(); }
    bool ReadSector(uint64_t lba, uint8_t* out) override;
    bool WriteSector(uint64_t lba, const uint8_t* data) override;

    // Sectors that fail reads, writes and verification (medium error).
    void SetBadSectors(std::set<uint64_t> sectors);
    bool IsBad(uint64_t lba);
    // The first bad sector in [first, first + count), or -1.
    int64_t FirstBad(uint64_t first, uint64_t count);

    uint64_t SectorsRead();
    uint64_t SectorsWritten();

    // Partition 1 (as sector 0 describes it) into a file for outside tools; false on failure.
    bool ExportPartition(const std::string& path);
    // The whole card into a file.
    bool ExportImage(const std::string& path);
    // A file's bytes laid from sector `firstLba` on; false when it does not fit.
    bool ImportFile(const std::string& path, uint64_t firstLba);
    std::vector<uint8_t> Bytes(uint64_t firstLba, uint64_t count);

private:
    bool ExportRange(const std::string& path, uint64_t first, uint64_t count);

    fatgen::FatGeometry geometry_;
    std::mutex mutex_;
    std::map<uint64_t, std::array<uint8_t, fatgen::kSectorBytes>> sectors_;
    std::set<uint64_t> bad_;
    uint64_t reads_ = 0;
    uint64_t writes_ = 0;
};

}  // namespace simscsi
