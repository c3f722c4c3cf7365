#include "sim/fatgen/FatCardImageBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/ByteOrder.h"

namespace fatgen {
namespace {

constexpr uint32_t kEntryBytes = 32;
constexpr uint16_t kEndOfChain = 0xFFFF;
constexpr uint16_t kBadCluster = 0xFFF7;

// "IMG00001.TIF" as the 11 blank-padded bytes of a directory entry.
void ShortNameBytes(const std::string& name, uint8_t out[11]) {
    std::memset(out, ' ', 11);
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, std::min<size_t>(dot, 8));
    std::memcpy(out, base.data(), base.size());
    if (dot != std::string::npos) {
        const std::string extension = name.substr(dot + 1, 3);
        std::memcpy(out + 8, extension.data(), extension.size());
    }
}

struct Root {
    std::vector<uint8_t> bytes;
    uint32_t next = 0;

    uint8_t* NewEntry() {
        if (size_t(next + 1) * kEntryBytes > bytes.size()) throw std::runtime_error("root directory full");
        return bytes.data() + size_t(next++) * kEntryBytes;
    }
};

void WriteLongName(Root& root, const std::string& longName, const uint8_t shortName[11]) {
    const uint8_t checksum = FatCardImageBuilder::LongNameChecksum(shortName);
    const size_t pieces = (longName.size() + 12) / 13;
    static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (size_t piece = pieces; piece >= 1; --piece) {
        uint8_t* entry = root.NewEntry();
        entry[0] = uint8_t(piece | (piece == pieces ? 0x40 : 0));
        entry[11] = 0x0F;
        entry[13] = checksum;
        for (int i = 0; i < 13; ++i) {
            const size_t at = (piece - 1) * 13 + size_t(i);
            uint16_t unit = 0xFFFF;
            if (at < longName.size()) unit = uint8_t(longName[at]);
            if (at == longName.size()) unit = 0;
            Platform::StoreLittle16(entry + kOffsets[i], unit);
        }
    }
}

void WriteSectorRange(SectorDevice& disk, uint64_t first, const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size(); done += kSectorBytes) {
        if (!disk.WriteSector(first + done / kSectorBytes, bytes.data() + done)) {
            throw std::runtime_error("card write beyond its capacity");
        }
    }
}

std::vector<uint8_t> BootSector(const FatGeometry& geometry, const FatCardLayout& layout) {
    std::vector<uint8_t> boot(kSectorBytes, 0);
    const uint8_t jump[3] = {0xEB, 0x3C, 0x90};
    std::memcpy(boot.data(), jump, 3);
    std::memcpy(boot.data() + 3, "FATGEN  ", 8);
    Platform::StoreLittle16(&boot[11], kSectorBytes);
    boot[13] = uint8_t(layout.sectorsPerCluster);
    Platform::StoreLittle16(&boot[14], 1);
    boot[16] = 2;
    Platform::StoreLittle16(&boot[17], layout.rootEntries);
    Platform::StoreLittle16(&boot[19], layout.totalSectors <= 0xFFFF ? layout.totalSectors : 0);
    boot[21] = 0xF8;
    Platform::StoreLittle16(&boot[22], layout.sectorsPerFat);
    Platform::StoreLittle16(&boot[24], geometry.sectorsPerTrack);
    Platform::StoreLittle16(&boot[26], geometry.heads);
    Platform::StoreLittle32(&boot[28], uint32_t(layout.partitionStart));
    Platform::StoreLittle32(&boot[32], layout.totalSectors <= 0xFFFF ? 0 : layout.totalSectors);
    boot[38] = 0x29;
    Platform::StoreLittle32(&boot[39], 0x20010301);
    std::memcpy(&boot[43], "NO NAME    ", 11);
    std::memcpy(&boot[54], "FAT16   ", 8);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    return boot;
}

}  // namespace

const FatFilePlacement* FatCardLayout::File(const std::string& name) const {
    for (const FatFilePlacement& file : files) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

FatCardImageBuilder::FatCardImageBuilder(FatGeometry geometry, FatCardOptions options)
    : geometry_(geometry), options_(std::move(options)) {}

FatCardImageBuilder& FatCardImageBuilder::AddFile(FatFileSpec file) {
    files_.push_back(std::move(file));
    return *this;
}

uint8_t FatCardImageBuilder::LongNameChecksum(const uint8_t shortName[11]) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + shortName[i]);
    return sum;
}

std::vector<uint8_t> FatCardImageBuilder::MasterBootRecord(const FatGeometry& geometry, uint64_t partitionStart,
                                                           uint32_t sectors) {
    std::vector<uint8_t> mbr(kSectorBytes, 0);
    uint8_t* entry = &mbr[446];
    entry[1] = 1;
    entry[2] = 1;
    entry[4] = 6;
    entry[5] = uint8_t(geometry.heads - 1);
    entry[6] = uint8_t(geometry.sectorsPerTrack | (((geometry.cylinders - 1) >> 2) & 0xC0));
    entry[7] = uint8_t((geometry.cylinders - 1) & 0xFF);
    Platform::StoreLittle32(entry + 8, uint32_t(partitionStart));
    Platform::StoreLittle32(entry + 12, sectors);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    return mbr;
}

FatCardLayout FatCardImageBuilder::PlanLayout() const {
    FatCardLayout layout;
    layout.partitionStart = geometry_.sectorsPerTrack;
    layout.totalSectors = uint32_t(geometry_.Capacity() - layout.partitionStart);
    layout.rootEntries = options_.rootEntries;
    const uint32_t rootSectors = (layout.rootEntries * kEntryBytes + kSectorBytes - 1) / kSectorBytes;
    uint32_t spc = options_.sectorsPerCluster;
    if (spc == 0) {
        spc = 1;
        while (spc < 128 && layout.totalSectors / spc > 0xFFF4) spc *= 2;
    }
    layout.sectorsPerCluster = spc;
    // The smallest FAT that holds every cluster the rest of the partition gives.
    uint32_t spf = 1;
    for (;;) {
        const uint32_t clusters = (layout.totalSectors - 1 - 2 * spf - rootSectors) / spc;
        if ((clusters + 2) * 2 <= spf * kSectorBytes) {
            layout.clusterCount = clusters;
            break;
        }
        ++spf;
    }
    layout.sectorsPerFat = spf;
    layout.fatStart = layout.partitionStart + 1;
    layout.rootStart = layout.fatStart + 2ull * spf;
    layout.dataStart = layout.rootStart + rootSectors;
    return layout;
}

std::vector<uint16_t> FatCardImageBuilder::Allocate(const FatFileSpec& file, uint32_t clusterBytes,
                                                    std::vector<uint16_t>& fat, uint32_t* cursor) const {
    const size_t count = (file.content.size() + clusterBytes - 1) / clusterBytes;
    std::vector<uint16_t> clusters = file.clusters;
    while (clusters.size() < count) {
        while (*cursor < fat.size() && fat[*cursor] != 0) ++*cursor;
        if (*cursor >= fat.size()) throw std::runtime_error("card full");
        clusters.push_back(uint16_t(*cursor));
        fat[*cursor] = kEndOfChain;  // taken, linked below
        *cursor += file.fragmented ? 2 : 1;
    }
    return clusters;
}

FatCardLayout FatCardImageBuilder::Build(SectorDevice& disk) {
    FatCardLayout layout = PlanLayout();
    const uint32_t clusterBytes = layout.ClusterBytes();
    std::vector<uint16_t> fat(size_t(layout.clusterCount) + 2, 0);
    fat[0] = 0xFFF8;
    fat[1] = 0xFFFF;
    for (uint16_t bad : options_.badClusters) fat[bad] = kBadCluster;
    for (const FatFileSpec& file : files_) {
        for (uint16_t cluster : file.clusters) fat[cluster] = kEndOfChain;
    }
    Root root;
    root.bytes.assign(size_t(layout.rootEntries) * kEntryBytes, 0);
    if (!options_.volumeLabel.empty()) {
        uint8_t* entry = root.NewEntry();
        std::memset(entry, ' ', 11);
        std::memcpy(entry, options_.volumeLabel.data(), std::min<size_t>(11, options_.volumeLabel.size()));
        entry[11] = 0x08;
    }
    if (options_.dotEntries) {
        for (const char* dots : {".", ".."}) {
            uint8_t* entry = root.NewEntry();
            std::memset(entry, ' ', 11);
            std::memcpy(entry, dots, std::strlen(dots));
            entry[11] = 0x10;
        }
    }
    uint32_t cursor = 2;
    for (const std::string& directory : options_.directories) {
        FatFileSpec file;
        file.content.resize(1);
        const std::vector<uint16_t> clusters = Allocate(file, clusterBytes, fat, &cursor);
        fat[clusters[0]] = kEndOfChain;
        uint8_t* entry = root.NewEntry();
        ShortNameBytes(directory, entry);
        entry[11] = 0x10;
        Platform::StoreLittle16(entry + 26, clusters[0]);
        // "." and ".." at the start of the folder's cluster.
        uint8_t dots[2 * kEntryBytes] = {};
        std::memset(dots, ' ', 11);
        dots[0] = '.';
        dots[11] = 0x10;
        Platform::StoreLittle16(&dots[26], clusters[0]);
        std::memset(dots + kEntryBytes, ' ', 11);
        dots[kEntryBytes] = dots[kEntryBytes + 1] = '.';
        dots[kEntryBytes + 11] = 0x10;
        std::vector<uint8_t> data(std::max<size_t>(clusterBytes, sizeof dots), 0);
        std::copy(std::begin(dots), std::end(dots), data.begin());
        WriteSectorRange(disk, layout.ClusterSector(clusters[0]), data);
    }
    for (const FatFileSpec& file : files_) {
        FatFilePlacement placement;
        placement.name = file.name;
        placement.clusters = Allocate(file, clusterBytes, fat, &cursor);
        const bool keepChain = file.erased != Erased::kFreeChain;
        for (size_t i = 0; i < placement.clusters.size(); ++i) {
            const uint16_t next = i + 1 < placement.clusters.size() ? placement.clusters[i + 1] : kEndOfChain;
            fat[placement.clusters[i]] = keepChain ? next : 0;
            std::vector<uint8_t> data(clusterBytes, 0);
            const size_t from = i * clusterBytes;
            std::copy(file.content.begin() + from,
                      file.content.begin() + std::min<size_t>(file.content.size(), from + clusterBytes), data.begin());
            WriteSectorRange(disk, layout.ClusterSector(placement.clusters[i]), data);
        }
        uint8_t shortName[11];
        ShortNameBytes(file.name, shortName);
        if (!file.longName.empty()) WriteLongName(root, file.longName, shortName);
        placement.slot = root.next;
        uint8_t* entry = root.NewEntry();
        std::memcpy(entry, shortName, 11);
        if (file.erased != Erased::kNo) entry[0] = 0xE5;
        entry[11] = file.attribute;
        Platform::StoreLittle16(entry + 22, file.time);
        Platform::StoreLittle16(entry + 24, file.date);
        Platform::StoreLittle16(entry + 26, placement.clusters.empty() ? 0 : placement.clusters[0]);
        Platform::StoreLittle32(entry + 28, uint32_t(file.content.size()));
        layout.files.push_back(placement);
    }

    WriteSectorRange(disk, 0, MasterBootRecord(geometry_, layout.partitionStart, layout.totalSectors));
    WriteSectorRange(disk, layout.partitionStart, BootSector(geometry_, layout));
    std::vector<uint8_t> fatBytes(size_t(layout.sectorsPerFat) * kSectorBytes, 0);
    for (size_t i = 0; i < fat.size(); ++i) Platform::StoreLittle16(&fatBytes[2 * i], fat[i]);
    WriteSectorRange(disk, layout.fatStart, fatBytes);
    WriteSectorRange(disk, layout.fatStart + layout.sectorsPerFat, fatBytes);
    WriteSectorRange(disk, layout.rootStart, root.bytes);
    return layout;
}

namespace FatCardPatch {
namespace {

void Modify(SectorDevice& disk, uint64_t lba, uint32_t offset, const uint8_t* bytes, uint32_t count) {
    uint8_t sector[kSectorBytes];
    lba += offset / kSectorBytes;
    offset %= kSectorBytes;
    disk.ReadSector(lba, sector);
    std::memcpy(sector + offset, bytes, count);
    disk.WriteSector(lba, sector);
}

uint64_t EntryLba(const FatCardLayout& layout, uint32_t slot) { return layout.rootStart + slot / 16; }

}  // namespace

void SetBootByte(SectorDevice& disk, const FatCardLayout& layout, uint32_t offset, uint8_t value) {
    Modify(disk, layout.partitionStart, offset, &value, 1);
}

void SetBoot16(SectorDevice& disk, const FatCardLayout& layout, uint32_t offset, uint16_t value) {
    uint8_t bytes[2];
    Platform::StoreLittle16(bytes, value);
    Modify(disk, layout.partitionStart, offset, bytes, 2);
}

void SetBoot32(SectorDevice& disk, const FatCardLayout& layout, uint32_t offset, uint32_t value) {
    uint8_t bytes[4];
    Platform::StoreLittle32(bytes, value);
    Modify(disk, layout.partitionStart, offset, bytes, 4);
}

void SetFatEntry(SectorDevice& disk, const FatCardLayout& layout, uint32_t cluster, uint16_t value) {
    uint8_t bytes[2];
    Platform::StoreLittle16(bytes, value);
    Modify(disk, layout.fatStart, cluster * 2, bytes, 2);
    Modify(disk, layout.fatStart + layout.sectorsPerFat, cluster * 2, bytes, 2);
}

uint16_t FatEntry(SectorDevice& disk, const FatCardLayout& layout, uint32_t cluster, int copy) {
    uint8_t sector[kSectorBytes];
    disk.ReadSector(layout.fatStart + uint64_t(copy) * layout.sectorsPerFat + cluster / 256, sector);
    const uint32_t at = (cluster % 256) * 2;
    return Platform::LoadLittle16(sector + at);
}

void SetEntryByte(SectorDevice& disk, const FatCardLayout& layout, uint32_t slot, uint32_t offset, uint8_t value) {
    Modify(disk, EntryLba(layout, slot), (slot % 16) * kEntryBytes + offset, &value, 1);
}

void SetEntry16(SectorDevice& disk, const FatCardLayout& layout, uint32_t slot, uint32_t offset, uint16_t value) {
    uint8_t bytes[2];
    Platform::StoreLittle16(bytes, value);
    Modify(disk, EntryLba(layout, slot), (slot % 16) * kEntryBytes + offset, bytes, 2);
}

void SetEntry32(SectorDevice& disk, const FatCardLayout& layout, uint32_t slot, uint32_t offset, uint32_t value) {
    uint8_t bytes[4];
    Platform::StoreLittle32(bytes, value);
    Modify(disk, EntryLba(layout, slot), (slot % 16) * kEntryBytes + offset, bytes, 4);
}

void SetPartitionStart(SectorDevice& disk, uint32_t firstSector) {
    uint8_t bytes[4];
    Platform::StoreLittle32(bytes, firstSector);
    Modify(disk, 0, 454, bytes, 4);
}

}  // namespace FatCardPatch

}  // namespace fatgen
