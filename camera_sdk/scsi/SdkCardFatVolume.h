#pragma once
// The FAT16 memory card of a SCSI camera, read and written sector by sector through the
// camera source (it owns no transport). Lists, reads and overwrites the files of the root
// directory, deletes them, restores erased image and sound files, keeps the root sorted by
// date and time, estimates the room for more images, and formats the card with a master boot
// record and boot sector of its own, verifying the surface and marking bad clusters.
//
// The card is untrusted: every cluster number is bounded by the FAT, chains are followed no
// further than the file's size says and never around a cycle, and a broken chain answers a
// 0x71xx status.
#include <array>
#include <cstdint>
#include <vector>

#include "camera_sdk/scsi/SdkStorageVolume.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkScsiCardSource;

class SdkCardFatVolume : public SdkStorageVolume {
public:
    SdkCardFatVolume(const SdkCardGeometry& geometry, SdkScsiCardSource* owner);
    ~SdkCardFatVolume() override;

    bool IsValid() override;
    SdkCardGeometry GetGeometry() override { return geometry_; }
    SdkStatus SetGeometry(const SdkCardGeometry& geometry) override;
    SdkStatus FindEntry(int32_t index, const char* extension, SdkFatEntryRecord* record) override;
    SdkStatus WriteRange(const char* name, uint32_t offset, uint32_t length, const void* source) override;
    SdkStatus ReadRange(const char* name, uint32_t offset, uint32_t length, void* destination) override;
    SdkStatus GetFileInfo(const char* name, uint32_t* size, uint16_t* date, uint16_t* time) override;
    SdkStatus GetFreeImageCount(uint32_t imageBytes, uint32_t* count) override;
    SdkStatus Undelete() override;
    SdkStatus DeleteFile(const char* name, uint16_t* deleted) override;
    SdkStatus DeleteAll(const char* extension, uint16_t* count) override;
    SdkStatus Reload() override;
    SdkStatus Format(const DCProgressRecord* progress) override;
    // What a DeleteFile whose writes failed (or went unanswered) may have left half done is
    // finished at the next fresh read of the card (Reload, or the mount after a failed one): once
    // its entry is gone from the card, the clusters of its chain that still link as they did and
    // that no file holds are freed, in both FATs; while the entry is there they stay its own.
    // Every such delete is kept until then, whatever the volume does meanwhile, except a format.
    // FinishDelete does the same on the card as last read.
    SdkStatus FinishDelete();

    // Below this many data clusters every other FAT reader takes a volume for FAT12, so the
    // volume formats none. It still mounts one: a camera's own format may have made it.
    static constexpr int64_t kMinFat16Clusters = 4085;

    SdkStatus MountStatus() const { return mountStatus_; }
    bool IsMounted() const { return mounted_; }
    int32_t SectorsPerCluster() const { return int32_t(layout_.sectorsPerCluster); }
    int64_t ClusterLimit() const { return layout_.clusterLimit; }
    int64_t UsedClusters() const { return layout_.usedClusters; }

private:
    struct Layout {
        uint32_t sectorsPerCluster = 0;
        uint32_t fatCount = 0;
        uint32_t rootEntries = 0;
        uint32_t sectorsPerFat = 0;
        uint32_t fatBytes = 0;
        uint32_t totalSectors = 0;
        uint64_t firstFatSector = 0;
        uint64_t secondFatSector = 0;
        uint64_t rootSector = 0;
        uint32_t rootSectors = 0;
        int64_t dataBase = 0;
        uint32_t rootBytes = 0;
        int64_t clusterLimit = 0;
        int64_t usedClusters = 0;
    };
    struct NamedEntry {
        uint32_t offset = 0;
        uint16_t firstCluster = 0;
        uint32_t size = 0;
    };
    // A cluster of a released chain and its FAT value before the release.
    struct ChainLink {
        uint16_t cluster = 0;
        uint16_t next = 0;
    };
    // A delete whose writes failed: the entry as the root held it and the links of its chain.
    struct UnfinishedDelete {
        uint32_t offset = 0;
        std::array<uint8_t, 32> entry{};
        std::vector<ChainLink> links;
    };
    // Kept at most; an older one is let go (its clusters then only cost room).
    static constexpr size_t kMostUnfinished = 64;
    // The clusters that hold bytes [offset, end) of a file; empty when the range starts at or
    // past the end of the file, which never grows.
    struct FileSpan {
        uint64_t offset = 0;
        uint64_t end = 0;
        uint32_t clusterBytes = 0;
        uint32_t firstIndex = 0;
        std::vector<uint16_t> chain;
        bool Empty() const { return offset >= end; }
    };

    SdkStatus Mount();
    SdkStatus MountIfNeeded() { return mounted_ ? sdk_status::kOk : Mount(); }
    SdkStatus CheckBootSector(const uint8_t* boot);
    void ComputeLayout(const uint8_t* boot);
    void Unmount();
    SdkStatus ReadRoot();
    SdkStatus ReadFat();
    SdkStatus WriteRoot();
    SdkStatus WriteFats();
    // Writes the root back, sorts it again and writes both FATs.
    SdkStatus WriteBack();
    void SortAndCount();

    SdkStatus ReadSectorsAt(uint64_t first, uint32_t count, void* buffer);
    SdkStatus WriteSectorsAt(uint64_t first, uint32_t count, const void* buffer);
    uint64_t ClusterSector(uint32_t cluster) const;
    uint32_t ClusterBytes() const { return layout_.sectorsPerCluster * 512u; }
    uint32_t FileClusters(uint32_t size) const;
    bool IsFileEntry(const uint8_t* entry) const;

    SdkStatus FindByName(const char* name, NamedEntry* found);
    // The first `count` clusters of a chain, each checked against the FAT.
    SdkStatus Chain(uint16_t first, uint32_t count, std::vector<uint16_t>* chain) const;
    SdkStatus FindSpan(const char* name, uint32_t offset, uint32_t length, FileSpan* span);
    // Marks the clusters of a file's chain in `claimed` and lists them in `chain` (either may
    // be null), bounded by its size, the FAT and any cycle.
    SdkStatus ClaimedClusters(uint16_t first, uint32_t size, std::vector<bool>* claimed,
                              std::vector<uint16_t>* chain) const;
    // The clusters that the live files other than the one at `exceptOffset` hold.
    std::vector<bool> ClustersOfOtherFiles(uint32_t exceptOffset) const;
    // Takes the entry off the root and frees its chain in the FAT (here, not yet on the card);
    // the clusters freed go into `freed` with the links they had (may be null).
    SdkStatus Release(const NamedEntry& entry, std::vector<ChainLink>* freed);
    // After a fresh read of the root and the FAT: see FinishDelete.
    SdkStatus FinishUnfinished();
    bool RestoreErased(uint8_t* entry);

    SdkStatus FormatLayout(uint32_t* total, uint32_t* sectorsPerCluster, uint32_t* sectorsPerFat) const;
    SdkStatus WriteFormatHeaders(uint32_t total, uint32_t sectorsPerCluster, uint32_t sectorsPerFat);
    SdkStatus ScanSurface(uint32_t total, uint32_t sectorsPerCluster, uint32_t sectorsPerFat,
                          const DCProgressRecord* progress);
    void MarkBad(int64_t cluster);

    SdkScsiCardSource* owner_;
    SdkCardGeometry geometry_;
    Layout layout_;
    bool mounted_ = false;
    SdkStatus mountStatus_ = sdk_status::kOk;
    std::vector<uint8_t> sector_;
    std::vector<uint8_t> root_;
    std::vector<uint16_t> fat_;
    std::vector<uint32_t> order_;  // root offsets of the live files, oldest first
    // The deletes whose writes did not succeed, oldest first, until a fresh read of the card
    // finishes them.
    std::vector<UnfinishedDelete> unfinished_;
};

}  // namespace TethrixSdk
