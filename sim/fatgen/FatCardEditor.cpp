#include "sim/fatgen/FatCardEditor.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "sim/fatgen/FatCardReader.h"

namespace fatgen {

bool FatCardEditor::AddFile(SectorDevice& disk, const std::string& shortName, uint16_t date, uint16_t time,
                            const std::vector<uint8_t>& content) {
    FatCardReader card(disk);
    if (card.Load()) return false;
    const FatBootFields& boot = card.Boot();
    std::vector<uint8_t>& root = card.RootBytes();
    uint32_t slot = 0;
    while (slot < boot.rootEntries && root[size_t(slot) * 32] != 0) ++slot;
    if (slot >= boot.rootEntries) return false;
    std::vector<uint16_t>& fat = card.Fat(0);
    const uint32_t clusterBytes = card.ClusterBytes();
    const size_t needed = (content.size() + clusterBytes - 1) / clusterBytes;
    std::vector<uint32_t> clusters;
    for (uint32_t cluster = 2; cluster < boot.clusterCount + 2 && clusters.size() < needed; ++cluster) {
        if (fat[cluster] == 0) clusters.push_back(cluster);
    }
    if (clusters.size() < needed) return false;
    std::vector<uint8_t> data(clusterBytes);
    for (size_t i = 0; i < clusters.size(); ++i) {
        std::fill(data.begin(), data.end(), 0);
        const size_t from = i * clusterBytes;
        std::copy(content.begin() + from, content.begin() + std::min(content.size(), from + clusterBytes),
                  data.begin());
        if (!card.WriteCluster(clusters[i], data.data())) return false;
        fat[clusters[i]] = uint16_t(i + 1 < clusters.size() ? clusters[i + 1] : 0xFFFF);
    }
    uint8_t* entry = root.data() + size_t(slot) * 32;
    std::memset(entry, 0, 32);
    std::memset(entry, ' ', 11);
    const size_t dot = shortName.find('.');
    std::memcpy(entry, shortName.data(), std::min<size_t>(8, std::min(dot, shortName.size())));
    if (dot != std::string::npos)
        std::memcpy(entry + 8, shortName.data() + dot + 1, std::min<size_t>(3, shortName.size() - dot - 1));
    entry[11] = 0x20;
    Platform::StoreLittle16(entry + 22, time);
    Platform::StoreLittle16(entry + 24, date);
    Platform::StoreLittle16(entry + 26, clusters.empty() ? 0 : uint16_t(clusters[0]));
    Platform::StoreLittle32(entry + 28, uint32_t(content.size()));
    return card.Flush();
}

bool FatCardEditor::HasFile(SectorDevice& disk, const std::string& shortName) {
    FatCardReader card(disk);
    if (card.Load()) return false;
    for (const FatDirEntry& entry : card.Root()) {
        if (!entry.erased && !entry.longName && entry.ShortName() == shortName) return true;
    }
    return false;
}

namespace {

int64_t CountFreeClusters(FatCardReader& card) {
    const std::vector<uint16_t>& fat = card.Fat(0);
    int64_t free = 0;
    for (uint32_t cluster = 2; cluster < card.Boot().clusterCount + 2; ++cluster) free += fat[cluster] == 0 ? 1 : 0;
    return free;
}

}  // namespace

int64_t FatCardEditor::FreeClusters(SectorDevice& disk) {
    FatCardReader card(disk);
    if (card.Load()) return -1;
    return CountFreeClusters(card);
}

bool FatCardEditor::Fits(SectorDevice& disk, uint64_t bytes) {
    FatCardReader card(disk);
    if (card.Load()) return false;
    const std::vector<uint8_t>& root = card.RootBytes();
    bool freeEntry = false;
    for (uint32_t slot = 0; slot < card.Boot().rootEntries && !freeEntry; ++slot)
        freeEntry = root[size_t(slot) * 32] == 0;
    const uint64_t clusterBytes = card.ClusterBytes();
    return freeEntry && clusterBytes != 0 &&
           uint64_t(CountFreeClusters(card)) >= (bytes + clusterBytes - 1) / clusterBytes;
}

}  // namespace fatgen
