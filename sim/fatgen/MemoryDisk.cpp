#include "sim/fatgen/MemoryDisk.h"

#include <algorithm>
#include <cstring>

namespace fatgen {

bool MemoryDisk::ReadSector(uint64_t lba, uint8_t* out) {
    if (lba >= sectorCount_) return false;
    const auto found = sectors_.find(lba);
    if (found == sectors_.end()) {
        std::memset(out, 0, kSectorBytes);
    } else {
        std::memcpy(out, found->second.data(), kSectorBytes);
    }
    return true;
}

bool MemoryDisk::WriteSector(uint64_t lba, const uint8_t* data) {
    if (lba >= sectorCount_) return false;
    std::memcpy(sectors_[lba].data(), data, kSectorBytes);
    return true;
}

bool MemoryDisk::Load(uint64_t firstLba, const std::vector<uint8_t>& bytes) {
    uint8_t sector[kSectorBytes];
    for (uint64_t done = 0; done < bytes.size(); done += kSectorBytes) {
        const size_t count = std::min<size_t>(kSectorBytes, bytes.size() - done);
        std::memset(sector, 0, sizeof sector);
        std::memcpy(sector, bytes.data() + done, count);
        if (!WriteSector(firstLba + done / kSectorBytes, sector)) return false;
    }
    return true;
}

std::vector<uint8_t> MemoryDisk::Bytes(uint64_t firstLba, uint64_t count) {
    std::vector<uint8_t> bytes(count * kSectorBytes);
    for (uint64_t i = 0; i < count; ++i) ReadSector(firstLba + i, bytes.data() + i * kSectorBytes);
    return bytes;
}

}  // namespace fatgen
