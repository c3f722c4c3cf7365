#pragma once
// Reads the FAT16 card of a SCSI camera as a card reader would: master boot record, boot
// sector of partition 1, both FATs, the root directory and cluster data. Trusts nothing:
// every field is checked before use. Used by the checker and the editor.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/fatgen/SectorDevice.h"

namespace fatgen {

struct FatBootFields {
    uint64_t partitionStart = 0;
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatCount = 0;
    uint32_t rootEntries = 0;
    uint32_t totalSectors = 0;
    uint32_t media = 0;
    uint32_t sectorsPerFat = 0;
    uint32_t hiddenSectors = 0;
    // Derived.
    uint64_t fatStart = 0;
    uint64_t rootStart = 0;
    uint32_t rootSectors = 0;
    uint64_t dataStart = 0;
    uint32_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1
};

struct FatDirEntry {
    uint32_t slot = 0;  // index in the root directory
    uint8_t raw[32] = {};
    uint8_t attribute = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint16_t firstCluster = 0;
    uint32_t size = 0;
    bool erased = false;
    bool longName = false;
    std::string ShortName() const;  // "NAME.EXT", or "NAME" without extension
};

class FatCardReader {
public:
    explicit FatCardReader(SectorDevice& disk) : disk_(disk) {}

    // Reads the MBR, the boot sector, the FATs and the root; an explanation when it cannot.
    std::optional<std::string> Load();

    const FatBootFields& Boot() const { return boot_; }
    const std::vector<uint16_t>& Fat(int copy) const { return copy == 0 ? fat1_ : fat2_; }
    std::vector<uint16_t>& Fat(int copy) { return copy == 0 ? fat1_ : fat2_; }
    // Root entries up to the first entry whose first byte is 0.
    const std::vector<FatDirEntry>& Root() const { return root_; }
    std::vector<uint8_t>& RootBytes() { return rootBytes_; }
    uint32_t ClusterBytes() const { return boot_.sectorsPerCluster * kSectorBytes; }

    bool ReadCluster(uint32_t cluster, uint8_t* out);
    bool WriteCluster(uint32_t cluster, const uint8_t* data);
    // The chain from `first`, at most `limit` clusters, stopping at end of chain or a bad link.
    std::vector<uint32_t> Chain(uint32_t first, size_t limit) const;
    // The content of a live file by its short name; nothing when its chain is broken.
    std::optional<std::vector<uint8_t>> ReadFile(const std::string& shortName);
    // Writes both FATs and the root directory back.
    bool Flush();

    static bool IsEndOfChain(uint32_t value) { return value >= 0xFFF8; }

private:
    void ParseRoot();

    SectorDevice& disk_;
    FatBootFields boot_;
    std::vector<uint16_t> fat1_;
    std::vector<uint16_t> fat2_;
    std::vector<uint8_t> rootBytes_;
    std::vector<FatDirEntry> root_;
};

}  // namespace fatgen
