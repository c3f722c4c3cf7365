#include "sim/fatgen/FatCardChecker.h"

#include <map>

#include "sim/fatgen/FatCardImageBuilder.h"
#include "sim/fatgen/FatCardReader.h"

namespace fatgen {
namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

void CheckLongNames(const std::vector<FatDirEntry>& root, FatCheckReport& report) {
    size_t index = 0;
    while (index < root.size()) {
        if (!root[index].longName || root[index].erased) {
            ++index;
            continue;
        }
        const size_t runStart = index;
        const uint8_t checksum = root[index].raw[13];
        const int pieces = root[index].raw[0] & 0x3F;
        while (index < root.size() && root[index].longName && !root[index].erased) ++index;
        if (int(index - runStart) != pieces)
            report.problems.push_back("long-name run of the wrong length at slot " +
                                      std::to_string(root[runStart].slot));
        if (index >= root.size() || root[index].erased ||
            FatCardImageBuilder::LongNameChecksum(root[index].raw) != checksum) {
            report.problems.push_back("long-name run at slot " + std::to_string(root[runStart].slot) +
                                      " does not precede its short entry");
        }
    }
}

}  // namespace

std::string FatCheckReport::Text() const {
    std::string text;
    for (const std::string& problem : problems) text += problem + "\n";
    return text;
}

FatCheckReport FatCardChecker::Check(SectorDevice& disk, const std::optional<std::set<uint16_t>>& expectedBad) {
    FatCheckReport report;
    FatCardReader card(disk);
    if (const std::optional<std::string> why = card.Load()) {
        report.problems.push_back(*why);
        return report;
    }
    const FatBootFields& boot = card.Boot();
    const std::vector<uint16_t>& fat = card.Fat(0);
    if (fat != card.Fat(1)) report.problems.push_back("FAT1 and FAT2 differ");
    if ((fat[0] & 0xFF) != boot.media || (fat[0] >> 8) != 0xFF) report.problems.push_back("FAT entry 0 " + Hex(fat[0]));
    if (fat[1] < 0xFFF8) report.problems.push_back("FAT entry 1 " + Hex(fat[1]));
    const uint32_t limit = boot.clusterCount + 2;
    for (uint32_t cluster = 2; cluster < limit; ++cluster) {
        if (fat[cluster] == 0xFFF7) report.badClusters.insert(uint16_t(cluster));
    }
    std::map<uint32_t, std::string> owners;
    const uint32_t clusterBytes = card.ClusterBytes();
    for (const FatDirEntry& entry : card.Root()) {
        if (entry.erased || entry.longName || (entry.attribute & 0x08) != 0) continue;
        const std::string name = entry.ShortName();
        if (name == "." || name == "..") continue;
        if ((entry.attribute & 0x10) == 0) {
            report.files.push_back({name, entry.attribute, entry.date, entry.time, entry.size, entry.firstCluster});
        }
        const uint64_t expected =
            (entry.attribute & 0x10) != 0 ? 1 : (uint64_t(entry.size) + clusterBytes - 1) / clusterBytes;
        uint32_t cluster = entry.firstCluster;
        if (expected == 0 && cluster != 0) report.problems.push_back(name + ": empty file with a cluster");
        for (uint64_t link = 0; link < expected; ++link) {
            if (cluster < 2 || cluster >= limit) {
                report.problems.push_back(name + ": chain leaves the data area at link " + std::to_string(link));
                break;
            }
            if (!owners.emplace(cluster, name).second) {
                report.problems.push_back(name + ": cluster " + std::to_string(cluster) + " also belongs to " +
                                          owners[cluster]);
                break;
            }
            const uint32_t next = fat[cluster];
            if (next == 0 || next == 0xFFF7) {
                report.problems.push_back(name + ": chain runs through a free or bad cluster at " +
                                          std::to_string(cluster));
                break;
            }
            const bool last = link + 1 == expected;
            if (last != FatCardReader::IsEndOfChain(next)) {
                report.problems.push_back(name +
                                          (last ? ": chain longer than the file" : ": chain shorter than the file"));
                break;
            }
            cluster = next;
        }
    }
    for (uint32_t cluster = 2; cluster < limit; ++cluster) {
        const uint16_t value = fat[cluster];
        if (value != 0 && value != 0xFFF7 && owners.count(cluster) == 0) {
            report.problems.push_back("cluster " + std::to_string(cluster) + " in use by no file");
        }
    }
    CheckLongNames(card.Root(), report);
    if (expectedBad && *expectedBad != report.badClusters)
        report.problems.push_back("bad clusters differ from the expected set");
    return report;
}

std::optional<std::vector<uint8_t>> FatCardChecker::ReadFile(SectorDevice& disk, const std::string& shortName) {
    FatCardReader card(disk);
    if (card.Load()) return std::nullopt;
    return card.ReadFile(shortName);
}

}  // namespace fatgen
