#pragma once
// An independent check of a FAT16 card: boot sector, FAT1 = FAT2, FAT entries 0 and 1,
// every live chain of exactly ceil(size / cluster) links ending in end of chain, no
// cross-links, no links through free or bad clusters, every long-name run right before its
// short entry, and the bad clusters exactly the expected set.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/fatgen/SectorDevice.h"

namespace fatgen {

struct FatCheckedFile {
    std::string name;
    uint8_t attribute = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t size = 0;
    uint16_t firstCluster = 0;
};

struct FatCheckReport {
    std::vector<std::string> problems;
    std::vector<FatCheckedFile> files;  // live files of the root, in root order
    std::set<uint16_t> badClusters;
    bool Clean() const { return problems.empty(); }
    std::string Text() const;
};

class FatCardChecker {
public:
    // `expectedBad` (when given) must equal the clusters marked bad.
    static FatCheckReport Check(SectorDevice& disk, const std::optional<std::set<uint16_t>>& expectedBad = {});
    // The content of a live root file, read through this checker's own parser.
    static std::optional<std::vector<uint8_t>> ReadFile(SectorDevice& disk, const std::string& shortName);
};

}  // namespace fatgen
