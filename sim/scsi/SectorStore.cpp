#include "sim/scsi/SectorStore.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ByteOrder.h"

namespace simscsi {

bool SectorStore::ReadSector(uint64_t lba, uint8_t* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lba >= geometry_.Capacity()) return false;
    ++reads_;
    const auto found = sectors_.find(lba);
    if (found == sectors_.end()) {
        std::memset(out, 0, fatgen::kSectorBytes);
    } else {
        std::memcpy(out, found->second.data(), fatgen::kSectorBytes);
    }
    return true;
}

bool SectorStore::WriteSector(uint64_t lba, const uint8_t* data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lba >= geometry_.Capacity()) return false;
    ++writes_;
    std::memcpy(sectors_[lba].data(), data, fatgen::kSectorBytes);
    return true;
}

void SectorStore::SetBadSectors(std::set<uint64_t> sectors) {
    std::lock_guard<std::mutex> lock(mutex_);
    bad_ = std::move(sectors);
}

bool SectorStore::IsBad(uint64_t lba) {
    std::lock_guard<std::mutex> lock(mutex_);
    return bad_.count(lba) != 0;
}

int64_t SectorStore::FirstBad(uint64_t first, uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = bad_.lower_bound(first);
    if (found == bad_.end() || *found >= first + count) return -1;
    return int64_t(*found);
}

uint64_t SectorStore::SectorsRead() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
}

uint64_t SectorStore::SectorsWritten() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

std::vector<uint8_t> SectorStore::Bytes(uint64_t firstLba, uint64_t count) {
    std::vector<uint8_t> bytes(count * fatgen::kSectorBytes, 0);
    for (uint64_t i = 0; i < count; ++i) ReadSector(firstLba + i, bytes.data() + i * fatgen::kSectorBytes);
    return bytes;
}

bool SectorStore::ExportRange(const std::string& path, uint64_t first, uint64_t count) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || first + count > geometry_.Capacity()) return false;
    uint8_t sector[fatgen::kSectorBytes];
    for (uint64_t i = 0; i < count; ++i) {
        ReadSector(first + i, sector);
        if (std::fwrite(sector, 1, sizeof sector, file.get()) != sizeof sector) return false;
    }
    return true;
}

bool SectorStore::ExportPartition(const std::string& path) {
    uint8_t mbr[fatgen::kSectorBytes];
    if (!ReadSector(0, mbr)) return false;
    return ExportRange(path, Platform::LoadLittle32(mbr + 454), Platform::LoadLittle32(mbr + 458));
}

bool SectorStore::ExportImage(const std::string& path) { return ExportRange(path, 0, geometry_.Capacity()); }

bool SectorStore::ImportFile(const std::string& path, uint64_t firstLba) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    uint8_t sector[fatgen::kSectorBytes];
    for (uint64_t lba = firstLba;; ++lba) {
        std::memset(sector, 0, sizeof sector);
        const size_t got = std::fread(sector, 1, sizeof sector, file.get());
        if (got == 0) return true;
        if (!WriteSector(lba, sector)) return false;
    }
}

}  // namespace simscsi
