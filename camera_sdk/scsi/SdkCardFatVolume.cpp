#include "camera_sdk/scsi/SdkCardFatVolume.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "camera_sdk/scsi/Fat16Bytes.h"
#include "camera_sdk/scsi/SdkScsiCardSource.h"
#include "platform/ByteOrder.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kDirEntryBytes = 32;
constexpr uint8_t kErased = 0xE5;
constexpr uint16_t kEndOfChain = 0xFFFF;
constexpr uint32_t kMaxRunBytes = 0xF000;
// No root offset: every live file of the root counts.
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

bool IsEndOfChain(uint32_t value) { return value >= 0xFFF8; }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The check byte that ties long-name pieces to the 11 name bytes of their entry.
uint8_t LongNameChecksum(const uint8_t* entry) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + entry[i]);
    return sum;
}

// The entry's date and time as one number: date in the high half.
uint32_t EntryKey(const uint8_t* entry) {
    return uint32_t(Platform::LoadLittle16(entry + 24)) << 16 | Platform::LoadLittle16(entry + 22);
}

bool Allocate(std::vector<uint8_t>& buffer, size_t size) {
    try {
        buffer.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// "NAME.EXT" into the 11 blank-padded bytes of an entry.
bool SplitName(const char* text, uint8_t out[11]) {
    if (text == nullptr) return false;
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr || dot == text) return false;
    const size_t baseLength = size_t(dot - text);
    if (std::strlen(dot + 1) < 3) return false;
    std::memset(out, ' ', 11);
    for (size_t i = 0; i < std::min<size_t>(baseLength, 8); ++i) {
        if (text[i] == ' ') return false;
        out[i] = uint8_t(UpperLetter(text[i]));
    }
    for (size_t i = 0; i < 3; ++i) out[8 + i] = uint8_t(UpperLetter(dot[1 + i]));
    return true;
}

bool SameName(const uint8_t* entry, const uint8_t name[11]) {
    for (int i = 0; i < 11; ++i) {
        if (uint8_t(UpperLetter(char(entry[i]))) != name[i]) return false;
    }
    return true;
}

void EntryText(const uint8_t* entry, char out[13]) {
    size_t at = 0;
    for (int i = 0; i < 8 && entry[i] != ' '; ++i) out[at++] = char(entry[i]);
    out[at++] = '.';
    for (int i = 8; i < 11 && entry[i] != ' '; ++i) out[at++] = char(entry[i]);
    out[at] = '\0';
}

}  // namespace

SdkCardFatVolume::SdkCardFatVolume(const SdkCardGeometry& geometry, SdkScsiCardSource* owner)
    : owner_(owner), geometry_(geometry) {
    mountStatus_ = Mount();
}

SdkCardFatVolume::~SdkCardFatVolume() = default;

bool SdkCardFatVolume::IsValid() {
    if (owner_ == nullptr) return false;
    return geometry_.heads != 0 && geometry_.sectorsPerTrack != 0 && geometry_.cylinders != 0;
}

SdkStatus SdkCardFatVolume::SetGeometry(const SdkCardGeometry& geometry) {
    geometry_ = geometry;
    Unmount();
    return Mount();
}

// A card formatted, or taken for one of another geometry, holds nothing of an unfinished delete.
void SdkCardFatVolume::Unmount() {
    unfinished_.clear();
    mounted_ = false;
    layout_ = Layout{};
    sector_.clear();
    root_.clear();
    fat_.clear();
    order_.clear();
}

// --- sectors -------------------------------------------------------------------------------

SdkStatus SdkCardFatVolume::ReadSectorsAt(uint64_t first, uint32_t count, void* buffer) {
    if (owner_ == nullptr) return sdk_status::kInvalid;
    if (first + count > 0x100000000ull) return sdk_status::kBadFatSize;
    return owner_->ReadSectors(uint32_t(first), int32_t(count), int16_t(fat16::kSectorBytes), buffer);
}

SdkStatus SdkCardFatVolume::WriteSectorsAt(uint64_t first, uint32_t count, const void* buffer) {
    if (owner_ == nullptr) return sdk_status::kInvalid;
    if (first + count > 0x100000000ull) return sdk_status::kBadFatSize;
    return owner_->WriteSectors(uint32_t(first), int32_t(count), int16_t(fat16::kSectorBytes), buffer);
}

uint64_t SdkCardFatVolume::ClusterSector(uint32_t cluster) const {
    return uint64_t(layout_.dataBase + int64_t(cluster) * layout_.sectorsPerCluster);
}

uint32_t SdkCardFatVolume::FileClusters(uint32_t size) const {
    return uint32_t((uint64_t(size) + ClusterBytes() - 1) / ClusterBytes());
}

// --- mount ---------------------------------------------------------------------------------

SdkStatus SdkCardFatVolume::CheckBootSector(const uint8_t* boot) {
    if (Platform::LoadLittle16(boot + 11) != fat16::kSectorBytes) return sdk_status::kBadSectorSize;
    const uint32_t sectorsPerCluster = boot[13];
    // 0 would divide by zero; other sizes that are no power of two are no FAT at all.
    if (sectorsPerCluster == 0 || sectorsPerCluster > 128 || (sectorsPerCluster & (sectorsPerCluster - 1)) != 0) {
        return sdk_status::kBadClusterSize;
    }
    if (boot[16] != 2) return sdk_status::kBadFatCount;
    if (Platform::LoadLittle16(boot + 17) > 2047) return sdk_status::kBadRootEntries;
    if (Platform::LoadLittle16(boot + 22) > 256) return sdk_status::kBadFatSize;
    return sdk_status::kOk;
}

void SdkCardFatVolume::ComputeLayout(const uint8_t* boot) {
    Layout& l = layout_;
    l.sectorsPerCluster = boot[13];
    l.fatCount = boot[16];
    l.rootEntries = Platform::LoadLittle16(boot + 17);
    l.sectorsPerFat = Platform::LoadLittle16(boot + 22);
    l.fatBytes = l.sectorsPerFat * fat16::kSectorBytes;
    const uint16_t smallTotal = Platform::LoadLittle16(boot + 19);
    l.totalSectors = smallTotal != 0 ? smallTotal : Platform::LoadLittle32(boot + 32);
    l.firstFatSector = uint64_t(Platform::LoadLittle32(boot + 28)) + Platform::LoadLittle16(boot + 14);
    l.secondFatSector = l.firstFatSector + l.sectorsPerFat;
    l.rootSector = l.secondFatSector + l.sectorsPerFat;
    l.rootSectors = (l.rootEntries + 15) / 16;
    l.dataBase = int64_t(l.rootSector + l.rootSectors) - 2 * int64_t(l.sectorsPerCluster);
    l.rootBytes = l.rootSectors * fat16::kSectorBytes;
    const int64_t dataSectors = int64_t(l.totalSectors) - 2 * int64_t(l.sectorsPerFat) - l.rootSectors;
    l.clusterLimit = dataSectors > 0 ? dataSectors / l.sectorsPerCluster + 2 : 2;
    // No cluster number may index past the FAT copy, whatever the card claims.
    l.clusterLimit = std::min<int64_t>(l.clusterLimit, int64_t(l.fatBytes / 2));
}

SdkStatus SdkCardFatVolume::Mount() {
    mounted_ = false;
    if (sector_.size() != fat16::kSectorBytes && !Allocate(sector_, fat16::kSectorBytes)) return sdk_status::kInvalid;
    SdkStatus status = ReadSectorsAt(0, 1, sector_.data());
    if (status == 0) status = ReadSectorsAt(Platform::LoadLittle32(sector_.data() + 454), 1, sector_.data());
    if (status != 0) return status;
    uint8_t* boot = sector_.data();
    status = CheckBootSector(boot);
    if (status != 0) return status;
    boot[21] = 0xF8;  // other media descriptors are accepted as fixed media
    layout_ = Layout{};
    ComputeLayout(boot);
    status = ReadRoot();
    if (status == 0) status = ReadFat();
    if (status != 0) return status;
    mounted_ = true;
    sdk_status::Ignore(FinishUnfinished(), "what a delete left taken only costs room; it is tried again");
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::ReadRoot() {
    if (root_.size() != layout_.rootBytes && !Allocate(root_, layout_.rootBytes)) return sdk_status::kInvalid;
    const SdkStatus status = ReadSectorsAt(layout_.rootSector, layout_.rootSectors, root_.data());
    if (status != 0) return status;
    SortAndCount();
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::ReadFat() {
    std::vector<uint8_t> bytes;
    if (!Allocate(bytes, layout_.fatBytes)) return sdk_status::kInvalid;
    const SdkStatus status = ReadSectorsAt(layout_.firstFatSector, layout_.sectorsPerFat, bytes.data());
    if (status != 0) return status;
    try {
        fat_.assign(bytes.size() / 2, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kInvalid;
    }
    for (size_t i = 0; i < fat_.size(); ++i) fat_[i] = Platform::LoadLittle16(&bytes[2 * i]);
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::Reload() {
    SdkStatus status = MountIfNeeded();
    if (status != 0) return status;
    status = ReadRoot();
    if (status == 0) status = ReadFat();
    if (status != 0) {
        mounted_ = false;
        return status;
    }
    sdk_status::Ignore(FinishUnfinished(), "what a delete left taken only costs room; it is tried again");
    return sdk_status::kOk;
}

bool SdkCardFatVolume::IsFileEntry(const uint8_t* entry) const {
    if (entry[0] == 0 || entry[0] == kErased || entry[0] == '.') return false;
    // Long-name pieces, volume labels and directories are not files of the card.
    return (entry[11] & 0x18) == 0 && (entry[11] & 0x0F) != 0x0F;
}

void SdkCardFatVolume::SortAndCount() {
    std::vector<uint32_t> slots;
    bool longNames = false;
    for (uint32_t offset = 0; offset + kDirEntryBytes <= root_.size(); offset += kDirEntryBytes) {
        const uint8_t* entry = &root_[offset];
        if (entry[0] == 0) break;
        if (entry[0] != kErased && (entry[11] & 0x0F) == 0x0F) longNames = true;
        if (IsFileEntry(entry)) slots.push_back(offset);
    }
    // Oldest first: each slot receives the oldest of the entries at or after it.
    std::vector<uint32_t> sorted = slots;
    for (size_t i = 0; i < sorted.size(); ++i) {
        for (size_t j = i + 1; j < sorted.size(); ++j) {
            if (EntryKey(&root_[sorted[j]]) < EntryKey(&root_[sorted[i]])) std::swap(sorted[i], sorted[j]);
        }
    }
    if (longNames) {
        // Long-name pieces belong right before their entry: the card keeps its order.
        order_ = sorted;
    } else {
        std::vector<uint8_t> entries(sorted.size() * kDirEntryBytes);
        for (size_t i = 0; i < sorted.size(); ++i)
            std::memcpy(&entries[i * kDirEntryBytes], &root_[sorted[i]], kDirEntryBytes);
        for (size_t i = 0; i < slots.size(); ++i)
            std::memcpy(&root_[slots[i]], &entries[i * kDirEntryBytes], kDirEntryBytes);
        order_ = slots;
    }
    layout_.usedClusters = 0;
    const uint64_t spc = layout_.sectorsPerCluster;
    for (uint32_t offset : order_) {
        const uint8_t* entry = &root_[offset];
        if (int64_t(Platform::LoadLittle16(entry + 26)) >= layout_.clusterLimit) continue;
        const uint64_t bytes = Platform::LoadLittle32(entry + 28);
        const uint64_t sectors = (bytes + fat16::kSectorBytes - 1) / fat16::kSectorBytes;
        layout_.usedClusters += int64_t((sectors + spc - 1) / spc);
    }
}

// --- lookups -------------------------------------------------------------------------------

SdkStatus SdkCardFatVolume::FindEntry(int32_t index, const char* extension, SdkFatEntryRecord* record) {
    SdkFatEntryRecord scratch;
    SdkFatEntryRecord& r = record != nullptr ? *record : scratch;
    r.matchCount = 0;
    if (!mounted_) {
        const SdkStatus status = Mount();
        if (status != 0) return index == -1 ? sdk_status::kCardUnmountable : status;
    }
    if (extension == nullptr) return sdk_status::kInvalid;
    r.anyExtension = std::strcmp(extension, "*") == 0 ? 1 : 0;
    if (r.anyExtension == 0) {
        for (int i = 0; i < 3; ++i) r.extension[i] = UpperLetter(i < int(std::strlen(extension)) ? extension[i] : ' ');
    }
    const uint8_t* match = nullptr;
    bool atIndex = false;
    for (uint32_t offset : order_) {
        const uint8_t* entry = &root_[offset];
        if (r.anyExtension == 0 && std::memcmp(entry + 8, r.extension, 3) != 0) continue;
        match = entry;
        r.offset = int32_t(offset);
        if (r.matchCount == index) {
            atIndex = true;
            break;
        }
        ++r.matchCount;
    }
    if (match == nullptr) {
        if (index == -1) return sdk_status::kOk;
        return index > 0 ? sdk_status::kOk : sdk_status::kNoMatch;
    }
    // An index at or past the number of matches names no entry (not the last one).
    if (index != -1 && !atIndex) return sdk_status::kIndexBeyondMatches;
    r.attribute = match[11];
    r.time = Platform::LoadLittle16(match + 22);
    r.date = Platform::LoadLittle16(match + 24);
    r.size = Platform::LoadLittle32(match + 28);
    EntryText(match, r.name);
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::FindByName(const char* name, NamedEntry* found) {
    uint8_t wanted[11];
    if (!SplitName(name, wanted)) return sdk_status::kBadFileName;
    for (uint32_t offset = 0; offset + kDirEntryBytes <= root_.size(); offset += kDirEntryBytes) {
        const uint8_t* entry = &root_[offset];
        if (entry[0] == 0) return sdk_status::kBadFileName;
        if (!IsFileEntry(entry) || !SameName(entry, wanted)) continue;
        found->offset = offset;
        found->firstCluster = Platform::LoadLittle16(entry + 26);
        found->size = Platform::LoadLittle32(entry + 28);
        return sdk_status::kOk;
    }
    // A full directory without the name: an empty entry, which no operation accepts.
    return sdk_status::kBadFirstCluster;
}

SdkStatus SdkCardFatVolume::GetFileInfo(const char* name, uint32_t* size, uint16_t* date, uint16_t* time) {
    SdkStatus status = MountIfNeeded();
    NamedEntry entry;
    if (status == 0) status = FindByName(name, &entry);
    if (status != 0) return status;
    const uint8_t* raw = &root_[entry.offset];
    if (size != nullptr) *size = entry.size;
    if (date != nullptr) *date = Platform::LoadLittle16(raw + 24);
    if (time != nullptr) *time = Platform::LoadLittle16(raw + 22);
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::Chain(uint16_t first, uint32_t count, std::vector<uint16_t>* chain) const {
    chain->clear();
    if (first < 2 || first > 0xFFF7) return sdk_status::kBadFirstCluster;
    std::vector<bool> seen(size_t(std::max<int64_t>(layout_.clusterLimit, 2)), false);
    uint32_t cluster = first;
    for (uint32_t k = 0; k < count; ++k) {
        if (cluster < 2 || cluster == fat16::kBadCluster) return sdk_status::kChainIntoFree;
        if (int64_t(cluster) >= layout_.clusterLimit) return sdk_status::kChainLeavesFat;
        if (seen[cluster]) return sdk_status::kChainIntoFree;  // a cycle
        seen[cluster] = true;
        chain->push_back(uint16_t(cluster));
        if (k + 1 == count) break;
        const uint32_t next = fat_[cluster];
        // The file's size promises more clusters than its chain has.
        if (IsEndOfChain(next)) return sdk_status::kChainIntoFree;
        cluster = next;
    }
    return sdk_status::kOk;
}

// --- reads and writes ----------------------------------------------------------------------

SdkStatus SdkCardFatVolume::FindSpan(const char* name, uint32_t offset, uint32_t length, FileSpan* span) {
    NamedEntry entry;
    SdkStatus status = FindByName(name, &entry);
    if (status != 0) return status;
    if (entry.firstCluster < 2 || entry.firstCluster > 0xFFF7) return sdk_status::kBadFirstCluster;
    span->offset = offset;
    span->end = std::min<uint64_t>(uint64_t(offset) + length, entry.size);
    if (span->Empty()) return sdk_status::kOk;
    span->clusterBytes = ClusterBytes();
    span->firstIndex = uint32_t(offset / span->clusterBytes);
    const auto needed = uint32_t((span->end + span->clusterBytes - 1) / span->clusterBytes);
    return Chain(entry.firstCluster, needed, &span->chain);
}

SdkStatus SdkCardFatVolume::ReadRange(const char* name, uint32_t offset, uint32_t length, void* destination) {
    SdkStatus status = MountIfNeeded();
    if (status != 0) return status;
    if (destination == nullptr) return sdk_status::kInvalid;
    FileSpan span;
    status = FindSpan(name, offset, length, &span);
    if (status != 0 || span.Empty()) return status;
    const uint32_t clusterBytes = span.clusterBytes;
    const auto needed = uint32_t(span.chain.size());
    const std::vector<uint16_t>& chain = span.chain;
    // Runs of physically consecutive clusters, at most 0xF000 bytes (and at least one cluster).
    const uint32_t runLimit = std::max<uint32_t>(1, kMaxRunBytes / clusterBytes);
    std::vector<uint8_t> run;
    if (!Allocate(run, size_t(runLimit) * clusterBytes)) return sdk_status::kNoClusterBuffer;
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t k = span.firstIndex;
    while (k < needed) {
        uint32_t count = 1;
        while (k + count < needed && count < runLimit && chain[k + count] == chain[k + count - 1] + 1) ++count;
        status = ReadSectorsAt(ClusterSector(chain[k]), count * layout_.sectorsPerCluster, run.data());
        if (status != 0) return status;
        const uint64_t runStart = uint64_t(k) * clusterBytes;
        const uint64_t from = std::max<uint64_t>(runStart, offset);
        const uint64_t to = std::min<uint64_t>(runStart + uint64_t(count) * clusterBytes, span.end);
        std::memcpy(out + (from - offset), run.data() + (from - runStart), size_t(to - from));
        k += count;
    }
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::WriteRange(const char* name, uint32_t offset, uint32_t length, const void* source) {
    SdkStatus status = MountIfNeeded();
    if (status != 0) return status;
    if (source == nullptr) return sdk_status::kInvalid;
    FileSpan span;
    status = FindSpan(name, offset, length, &span);
    if (status != 0 || span.Empty()) return status;
    const uint32_t clusterBytes = span.clusterBytes;
    std::vector<uint8_t> cluster;
    if (!Allocate(cluster, clusterBytes)) return sdk_status::kInvalid;
    const auto* in = static_cast<const uint8_t*>(source);
    for (uint32_t k = span.firstIndex; k < span.chain.size(); ++k) {
        const uint64_t clusterStart = uint64_t(k) * clusterBytes;
        const uint64_t from = std::max<uint64_t>(clusterStart, offset);
        const uint64_t to = std::min<uint64_t>(clusterStart + clusterBytes, span.end);
        const uint64_t sector = ClusterSector(span.chain[k]);
        if (to - from < clusterBytes) {
            status = ReadSectorsAt(sector, layout_.sectorsPerCluster, cluster.data());
            if (status != 0) return status;
        }
        std::memcpy(cluster.data() + (from - clusterStart), in + (from - offset), size_t(to - from));
        status = WriteSectorsAt(sector, layout_.sectorsPerCluster, cluster.data());
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::GetFreeImageCount(uint32_t imageBytes, uint32_t* count) {
    if (count == nullptr) return sdk_status::kInvalid;
    *count = 0;
    const SdkStatus status = MountIfNeeded();
    if (status != 0) return status;
    const uint64_t clusterBytes = ClusterBytes();
    const uint64_t perImage = (uint64_t(imageBytes) + clusterBytes - 1) / clusterBytes;
    const int64_t free = std::max<int64_t>(0, layout_.clusterLimit - layout_.usedClusters);
    if (perImage != 0) *count = uint32_t(uint64_t(free) / perImage);
    return sdk_status::kOk;
}

// --- changes -------------------------------------------------------------------------------

SdkStatus SdkCardFatVolume::WriteRoot() {
    return WriteSectorsAt(layout_.rootSector, layout_.rootSectors, root_.data());
}

SdkStatus SdkCardFatVolume::WriteFats() {
    std::vector<uint8_t> bytes;
    if (!Allocate(bytes, layout_.fatBytes)) return sdk_status::kInvalid;
    for (size_t i = 0; i < fat_.size(); ++i) Platform::StoreLittle16(&bytes[2 * i], fat_[i]);
    SdkStatus status = WriteSectorsAt(layout_.firstFatSector, layout_.sectorsPerFat, bytes.data());
    if (status == 0) status = WriteSectorsAt(layout_.secondFatSector, layout_.sectorsPerFat, bytes.data());
    return status;
}

SdkStatus SdkCardFatVolume::WriteBack() {
    SdkStatus status = WriteRoot();
    SortAndCount();
    if (status == 0) status = WriteFats();
    return status;
}

SdkStatus SdkCardFatVolume::ClaimedClusters(uint16_t first, uint32_t size, std::vector<bool>* claimed,
                                            std::vector<uint16_t>* chain) const {
    std::vector<bool> seen(size_t(std::max<int64_t>(layout_.clusterLimit, 2)), false);
    uint32_t cluster = first;
    for (uint32_t k = 0; k < FileClusters(size); ++k) {
        if (cluster < 2 || IsEndOfChain(cluster) || cluster == fat16::kBadCluster) break;
        if (int64_t(cluster) >= layout_.clusterLimit) return sdk_status::kChainLeavesFat;
        if (seen[cluster] || fat_[cluster] == fat16::kBadCluster) break;
        seen[cluster] = true;
        if (claimed != nullptr) (*claimed)[cluster] = true;
        if (chain != nullptr) chain->push_back(uint16_t(cluster));
        cluster = fat_[cluster];
    }
    return sdk_status::kOk;
}

std::vector<bool> SdkCardFatVolume::ClustersOfOtherFiles(uint32_t exceptOffset) const {
    std::vector<bool> claimed(size_t(std::max<int64_t>(layout_.clusterLimit, 2)), false);
    for (uint32_t offset = 0; offset + kDirEntryBytes <= root_.size(); offset += kDirEntryBytes) {
        const uint8_t* other = &root_[offset];
        if (other[0] == 0) break;
        if (offset == exceptOffset || !IsFileEntry(other)) continue;
        // A chain that leaves the FAT claims what it holds up to there.
        sdk_status::Ignore(
            ClaimedClusters(Platform::LoadLittle16(other + 26), Platform::LoadLittle32(other + 28), &claimed, nullptr),
            "a broken chain still claims the clusters it holds");
    }
    return claimed;
}

SdkStatus SdkCardFatVolume::Release(const NamedEntry& entry, std::vector<ChainLink>* freed) {
    if (entry.firstCluster < 2 || entry.firstCluster > 0xFFF7) return sdk_status::kBadFirstCluster;
    // The whole chain is looked at before anything changes, so a broken chain frees nothing.
    std::vector<uint16_t> chain;
    const SdkStatus status = ClaimedClusters(entry.firstCluster, entry.size, nullptr, &chain);
    if (status != 0) return status;
    // On a cross-linked card another file's clusters stay with that file.
    const std::vector<bool> others = ClustersOfOtherFiles(entry.offset);
    // Its long name goes with it, so no orphaned pieces are left in front of another entry.
    const uint8_t checksum = LongNameChecksum(&root_[entry.offset]);
    root_[entry.offset] = kErased;
    for (uint32_t offset = entry.offset; offset >= kDirEntryBytes; offset -= kDirEntryBytes) {
        uint8_t* piece = &root_[offset - kDirEntryBytes];
        if (piece[0] == kErased || (piece[11] & 0x0F) != 0x0F || piece[13] != checksum) break;
        piece[0] = kErased;
    }
    for (uint16_t cluster : chain) {
        if (others[cluster]) continue;
        if (freed != nullptr) freed->push_back({cluster, fat_[cluster]});
        fat_[cluster] = 0;
    }
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::DeleteFile(const char* name, uint16_t* deleted) {
    if (deleted != nullptr) *deleted = 0;
    SdkStatus status = MountIfNeeded();
    NamedEntry entry;
    UnfinishedDelete record;
    if (status == 0) status = FindByName(name, &entry);
    if (status == 0) {
        record.offset = entry.offset;
        std::memcpy(record.entry.data(), &root_[entry.offset], record.entry.size());
        status = Release(entry, &record.links);
    }
    if (status != 0) return status;
    if (deleted != nullptr) *deleted = 1;
    status = WriteBack();
    // The root goes first: a write that failed, or whose answer never came, may have taken the
    // entry off the card and left its clusters taken. Kept until a fresh read of the card shows.
    if (status != 0) {
        if (unfinished_.size() == kMostUnfinished) unfinished_.erase(unfinished_.begin());
        unfinished_.push_back(std::move(record));
    }
    return status;
}

SdkStatus SdkCardFatVolume::FinishDelete() {
    if (unfinished_.empty()) return sdk_status::kOk;
    const SdkStatus status = MountIfNeeded();
    return status != 0 ? status : FinishUnfinished();
}

SdkStatus SdkCardFatVolume::FinishUnfinished() {
    if (unfinished_.empty()) return sdk_status::kOk;
    // The card as it is now: whatever a live file holds stays with it, a file that came since
    // too; a cluster that links otherwise than the chain did (marked bad, or taken by something
    // the root does not show) is not the deleted file's any more.
    const std::vector<bool> held = ClustersOfOtherFiles(kNoEntry);
    bool anyGone = false;
    for (const UnfinishedDelete& record : unfinished_) {
        const bool stillThere = uint64_t(record.offset) + record.entry.size() <= root_.size() &&
                                std::memcmp(&root_[record.offset], record.entry.data(), record.entry.size()) == 0;
        if (stillThere) continue;
        anyGone = true;
        for (const ChainLink& link : record.links) {
            if (int64_t(link.cluster) < layout_.clusterLimit && !held[link.cluster] && fat_[link.cluster] == link.next)
                fat_[link.cluster] = 0;
        }
    }
    // Both copies, so that a FAT written before the answer was lost and its copy agree again.
    const SdkStatus status = anyGone ? WriteFats() : sdk_status::kOk;
    if (status == 0) unfinished_.clear();
    return status;
}

SdkStatus SdkCardFatVolume::DeleteAll(const char* extension, uint16_t* count) {
    if (count != nullptr) *count = 0;
    SdkStatus status = MountIfNeeded();
    if (status != 0) return status;
    uint16_t entries = 0;
    status = CountEntries(extension, &entries);
    if (status != 0) return status;
    uint16_t released = 0;
    for (int32_t index = int32_t(entries) - 1; index >= 0 && status == 0; --index) {
        char name[13] = {};
        NamedEntry entry;
        status = GetEntryName(extension, index, name);
        if (status == 0) status = FindByName(name, &entry);
        if (status == 0) status = Release(entry, nullptr);
        if (status == 0) ++released;
    }
    if (count != nullptr) *count = released;
    // What was released reaches the card even when a later entry stopped the walk.
    if (released == 0) return status;
    const SdkStatus written = WriteBack();
    return status != 0 ? status : written;
}

bool SdkCardFatVolume::RestoreErased(uint8_t* entry) {
    const uint16_t first = Platform::LoadLittle16(entry + 26);
    const uint32_t size = Platform::LoadLittle32(entry + 28);
    if (size == 0 || first < 2 || int64_t(first) >= layout_.clusterLimit || fat_[first] != 0) return false;
    const uint64_t sectors = (uint64_t(size) + fat16::kSectorBytes - 1) / fat16::kSectorBytes;
    const uint64_t clusters = (sectors + layout_.sectorsPerCluster - 1) / layout_.sectorsPerCluster;
    // The file is taken to fill the free clusters that follow its first one, in order.
    uint32_t current = first;
    for (uint64_t k = 1; k < clusters; ++k) {
        uint32_t next = current + 1;
        while (int64_t(next) < layout_.clusterLimit && fat_[next] != 0) ++next;
        if (int64_t(next) >= layout_.clusterLimit) {
            for (uint32_t c = first; c >= 2 && c < fat16::kBadCluster && int64_t(c) < layout_.clusterLimit;) {
                const uint32_t link = fat_[c];
                fat_[c] = 0;
                c = link;
            }
            return false;
        }
        fat_[current] = uint16_t(next);
        current = next;
    }
    fat_[current] = kEndOfChain;
    entry[0] = 'D';
    return true;
}

SdkStatus SdkCardFatVolume::Undelete() {
    const SdkStatus status = MountIfNeeded();
    if (status != 0) return status;
    if (root_.empty()) return sdk_status::kInvalid;
    static const char* const kRestorable[] = {"TIF", "tif", "WAV", "wav"};
    for (uint32_t offset = 0; offset + kDirEntryBytes <= root_.size(); offset += kDirEntryBytes) {
        uint8_t* entry = &root_[offset];
        if (entry[0] == 0) break;
        if (entry[0] != kErased || (entry[11] & 0x0F) == 0x0F || (entry[11] & 0x18) != 0) continue;
        const bool restorable = std::any_of(std::begin(kRestorable), std::end(kRestorable),
                                            [&](const char* ext) { return std::memcmp(entry + 8, ext, 3) == 0; });
        if (restorable) RestoreErased(entry);
    }
    return WriteBack();
}

}  // namespace TethrixSdk
