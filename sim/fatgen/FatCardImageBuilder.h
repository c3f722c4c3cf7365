#pragma once
// Writes a FAT16 card as a SCSI camera keeps it: master boot record with partition 1 at the
// second track, boot sector, two FATs, a 512-entry root directory and the file data.
//
// Layout knobs: fragmented chains, explicit cluster lists, erased entries (chain kept or
// freed), long-name runs, a volume label, directory and dot entries, bad clusters.
// Corruption knobs act on a built card through FatCardPatch: boot-sector fields, FAT entries
// (both copies) and directory entries.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/fatgen/SectorDevice.h"

namespace fatgen {

struct FatGeometry {
    uint8_t heads = 4;
    uint8_t sectorsPerTrack = 32;
    uint16_t cylinders = 250;
    uint64_t Capacity() const { return uint64_t(heads) * cylinders * sectorsPerTrack; }
};

enum class Erased { kNo, kKeepChain, kFreeChain };

struct FatFileSpec {
    std::string name;        // 8.3, e.g. "IMG00001.TIF"
    uint16_t date = 0x2A61;  // 1 March 2001
    uint16_t time = 0x5000;  // 10:00:00
    std::vector<uint8_t> content;
    uint8_t attribute = 0x20;
    bool fragmented = false;         // a free cluster after each cluster of the file
    std::vector<uint16_t> clusters;  // explicit placement (overrides the allocator)
    Erased erased = Erased::kNo;
    std::string longName;  // written as long-name entries before the short one
};

struct FatCardOptions {
    uint8_t sectorsPerCluster = 0;  // 0: the smallest power of two that keeps FAT16
    uint16_t rootEntries = 512;
    std::string volumeLabel;               // an entry of attribute 0x08 first in the root
    std::vector<std::string> directories;  // subdirectories of the root (attribute 0x10)
    bool dotEntries = false;               // "." and ".." entries at the start of the root
    std::vector<uint16_t> badClusters;
};

struct FatFilePlacement {
    std::string name;
    uint32_t slot = 0;  // root slot of the short entry
    std::vector<uint16_t> clusters;
};

struct FatCardLayout {
    uint64_t partitionStart = 0;
    uint32_t totalSectors = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t sectorsPerFat = 0;
    uint32_t rootEntries = 0;
    uint64_t fatStart = 0;
    uint64_t rootStart = 0;
    uint64_t dataStart = 0;
    uint32_t clusterCount = 0;
    std::vector<FatFilePlacement> files;

    uint32_t ClusterBytes() const { return sectorsPerCluster * kSectorBytes; }
    uint64_t ClusterSector(uint32_t cluster) const { return dataStart + uint64_t(cluster - 2) * sectorsPerCluster; }
    const FatFilePlacement* File(const std::string& name) const;
};

class FatCardImageBuilder {
public:
    explicit FatCardImageBuilder(FatGeometry geometry, FatCardOptions options = {});
    FatCardImageBuilder& AddFile(FatFileSpec file);
    // Writes the whole card (every metadata sector, the used data clusters).
    FatCardLayout Build(SectorDevice& disk);

    // The MBR of a card whose partition starts at `partitionStart` with `sectors` sectors.
    static std::vector<uint8_t> MasterBootRecord(const FatGeometry& geometry, uint64_t partitionStart,
                                                 uint32_t sectors);
    static uint8_t LongNameChecksum(const uint8_t shortName[11]);

private:
    FatCardLayout PlanLayout() const;
    std::vector<uint16_t> Allocate(const FatFileSpec& file, uint32_t clusterBytes, std::vector<uint16_t>& fat,
                                   uint32_t* cursor) const;

    FatGeometry geometry_;
    FatCardOptions options_;
    std::vector<FatFileSpec> files_;
};

// Edits of a built card, to break it on purpose.
namespace FatCardPatch {
void SetBootByte(SectorDevice& disk, const FatCardLayout& layout, uint32_t offset, uint8_t value);
void SetBoot16(SectorDevice& disk, const FatCardLayout& layout, uint32_t offset, uint16_t value);
void SetBoot32(SectorDevice& disk, const FatCardLayout& layout, uint32_t offset, uint32_t value);
// Sets the entry in both FATs.
void SetFatEntry(SectorDevice& disk, const FatCardLayout& layout, uint32_t cluster, uint16_t value);
uint16_t FatEntry(SectorDevice& disk, const FatCardLayout& layout, uint32_t cluster, int copy = 0);
void SetEntryByte(SectorDevice& disk, const FatCardLayout& layout, uint32_t slot, uint32_t offset, uint8_t value);
void SetEntry16(SectorDevice& disk, const FatCardLayout& layout, uint32_t slot, uint32_t offset, uint16_t value);
void SetEntry32(SectorDevice& disk, const FatCardLayout& layout, uint32_t slot, uint32_t offset, uint32_t value);
// Partition entry 1's first sector.
void SetPartitionStart(SectorDevice& disk, uint32_t firstSector);
}  // namespace FatCardPatch

}  // namespace fatgen
