#include "sim/fatgen/FatCardReader.h"

#include <cstring>

#include "platform/ByteOrder.h"

namespace fatgen {
namespace {

std::string Trimmed(const uint8_t* bytes, size_t size) {
    std::string text(reinterpret_cast<const char*>(bytes), size);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool ReadSectors(SectorDevice& disk, uint64_t first, uint64_t count, uint8_t* out) {
    for (uint64_t i = 0; i < count; ++i) {
        if (!disk.ReadSector(first + i, out + i * kSectorBytes)) return false;
    }
    return true;
}

bool WriteSectors(SectorDevice& disk, uint64_t first, uint64_t count, const uint8_t* data) {
    for (uint64_t i = 0; i < count; ++i) {
        if (!disk.WriteSector(first + i, data + i * kSectorBytes)) return false;
    }
    return true;
}

}  // namespace

std::string FatDirEntry::ShortName() const {
    std::string name = Trimmed(raw, 8);
    const std::string extension = Trimmed(raw + 8, 3);
    if (!name.empty() && static_cast<uint8_t>(name[0]) == 0x05) name[0] = char(0xE5);
    return extension.empty() ? name : name + "." + extension;
}

std::optional<std::string> FatCardReader::Load() {
    uint8_t sector[kSectorBytes];
    if (!disk_.ReadSector(0, sector)) return "master boot record unreadable";
    if (sector[510] != 0x55 || sector[511] != 0xAA) return "master boot record without signature";
    boot_ = FatBootFields{};
    boot_.partitionStart = Platform::LoadLittle32(sector + 454);
    if (!disk_.ReadSector(boot_.partitionStart, sector)) return "boot sector beyond the card";
    boot_.bytesPerSector = Platform::LoadLittle16(sector + 11);
    boot_.sectorsPerCluster = sector[13];
    boot_.reservedSectors = Platform::LoadLittle16(sector + 14);
    boot_.fatCount = sector[16];
    boot_.rootEntries = Platform::LoadLittle16(sector + 17);
    const uint16_t smallTotal = Platform::LoadLittle16(sector + 19);
    boot_.totalSectors = smallTotal != 0 ? smallTotal : Platform::LoadLittle32(sector + 32);
    boot_.media = sector[21];
    boot_.sectorsPerFat = Platform::LoadLittle16(sector + 22);
    boot_.hiddenSectors = Platform::LoadLittle32(sector + 28);
    if (sector[510] != 0x55 || sector[511] != 0xAA) return "boot sector without signature";
    if (boot_.bytesPerSector != kSectorBytes) return "bytes per sector not 512";
    const uint32_t spc = boot_.sectorsPerCluster;
    if (spc == 0 || spc > 128 || (spc & (spc - 1)) != 0) return "sectors per cluster not a power of two up to 128";
    if (boot_.fatCount != 2) return "not two FATs";
    if (boot_.sectorsPerFat == 0 || boot_.reservedSectors == 0) return "no FAT or no reserved sector";
    boot_.fatStart = boot_.partitionStart + boot_.reservedSectors;
    boot_.rootStart = boot_.fatStart + 2ull * boot_.sectorsPerFat;
    boot_.rootSectors = (boot_.rootEntries * 32 + kSectorBytes - 1) / kSectorBytes;
    boot_.dataStart = boot_.rootStart + boot_.rootSectors;
    const uint64_t metadata = boot_.reservedSectors + 2ull * boot_.sectorsPerFat + boot_.rootSectors;
    if (boot_.totalSectors <= metadata) return "no data area";
    boot_.clusterCount = uint32_t((boot_.totalSectors - metadata) / spc);
    if (boot_.partitionStart + boot_.totalSectors > disk_.SectorCount()) return "partition beyond the card";
    if (uint64_t(boot_.clusterCount) + 2 > uint64_t(boot_.sectorsPerFat) * 256) return "FAT smaller than the clusters";

    std::vector<uint8_t> fatBytes(size_t(boot_.sectorsPerFat) * kSectorBytes);
    for (int copy = 0; copy < 2; ++copy) {
        if (!ReadSectors(disk_, boot_.fatStart + uint64_t(copy) * boot_.sectorsPerFat, boot_.sectorsPerFat,
                         fatBytes.data())) {
            return "FAT unreadable";
        }
        std::vector<uint16_t>& fat = Fat(copy);
        fat.resize(fatBytes.size() / 2);
        for (size_t i = 0; i < fat.size(); ++i) fat[i] = Platform::LoadLittle16(fatBytes.data() + 2 * i);
    }
    rootBytes_.assign(size_t(boot_.rootSectors) * kSectorBytes, 0);
    if (!ReadSectors(disk_, boot_.rootStart, boot_.rootSectors, rootBytes_.data())) return "root unreadable";
    ParseRoot();
    return std::nullopt;
}

void FatCardReader::ParseRoot() {
    root_.clear();
    for (uint32_t slot = 0; slot < boot_.rootEntries; ++slot) {
        const uint8_t* raw = rootBytes_.data() + size_t(slot) * 32;
        if (raw[0] == 0) break;
        FatDirEntry entry;
        entry.slot = slot;
        std::memcpy(entry.raw, raw, 32);
        entry.attribute = raw[11];
        entry.time = Platform::LoadLittle16(raw + 22);
        entry.date = Platform::LoadLittle16(raw + 24);
        entry.firstCluster = Platform::LoadLittle16(raw + 26);
        entry.size = Platform::LoadLittle32(raw + 28);
        entry.erased = raw[0] == 0xE5;
        entry.longName = (raw[11] & 0x3F) == 0x0F;
        root_.push_back(entry);
    }
}

bool FatCardReader::ReadCluster(uint32_t cluster, uint8_t* out) {
    if (cluster < 2 || cluster >= boot_.clusterCount + 2) return false;
    const uint64_t first = boot_.dataStart + uint64_t(cluster - 2) * boot_.sectorsPerCluster;
    return ReadSectors(disk_, first, boot_.sectorsPerCluster, out);
}

bool FatCardReader::WriteCluster(uint32_t cluster, const uint8_t* data) {
    if (cluster < 2 || cluster >= boot_.clusterCount + 2) return false;
    const uint64_t first = boot_.dataStart + uint64_t(cluster - 2) * boot_.sectorsPerCluster;
    return WriteSectors(disk_, first, boot_.sectorsPerCluster, data);
}

std::vector<uint32_t> FatCardReader::Chain(uint32_t first, size_t limit) const {
    std::vector<uint32_t> chain;
    std::vector<bool> seen(fat1_.size(), false);
    uint32_t cluster = first;
    while (chain.size() < limit && cluster >= 2 && cluster < boot_.clusterCount + 2 && !seen[cluster]) {
        seen[cluster] = true;
        chain.push_back(cluster);
        const uint32_t next = fat1_[cluster];
        if (IsEndOfChain(next) || next == 0xFFF7) break;
        cluster = next;
    }
    return chain;
}

std::optional<std::vector<uint8_t>> FatCardReader::ReadFile(const std::string& shortName) {
    for (const FatDirEntry& entry : root_) {
        if (entry.erased || entry.longName || (entry.attribute & 0x18) != 0) continue;
        if (entry.ShortName() != shortName) continue;
        const uint32_t clusterBytes = ClusterBytes();
        const size_t clusters = (size_t(entry.size) + clusterBytes - 1) / clusterBytes;
        const std::vector<uint32_t> chain = Chain(entry.firstCluster, clusters);
        if (chain.size() != clusters) return std::nullopt;
        std::vector<uint8_t> content(clusters * clusterBytes);
        for (size_t i = 0; i < clusters; ++i) {
            if (!ReadCluster(chain[i], content.data() + i * clusterBytes)) return std::nullopt;
        }
        content.resize(entry.size);
        return content;
    }
    return std::nullopt;
}

bool FatCardReader::Flush() {
    std::vector<uint8_t> fatBytes(size_t(boot_.sectorsPerFat) * kSectorBytes, 0);
    for (size_t i = 0; i < fat1_.size(); ++i) Platform::StoreLittle16(&fatBytes[2 * i], fat1_[i]);
    fat2_ = fat1_;
    for (int copy = 0; copy < 2; ++copy) {
        if (!WriteSectors(disk_, boot_.fatStart + uint64_t(copy) * boot_.sectorsPerFat, boot_.sectorsPerFat,
                          fatBytes.data())) {
            return false;
        }
    }
    if (!WriteSectors(disk_, boot_.rootStart, boot_.rootSectors, rootBytes_.data())) return false;
    ParseRoot();
    return true;
}

}  // namespace fatgen
