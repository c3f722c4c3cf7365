// An arbitrary card: the input is its first sectors (the rest reads as zero). The volume
// mounts it, walks the root, reads every file it lists, recovers erased files and deletes
// one, all on an in-memory copy of the card.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "camera_sdk/scsi/SdkCardFatVolume.h"
#include "camera_sdk/scsi/SdkScsiCardSource.h"
#include "sim/fatgen/MemoryDisk.h"

using namespace TethrixSdk;

namespace {

constexpr SdkCardGeometry kGeometry{2, 16, 128};  // 4,096 sectors
constexpr uint32_t kReadLimit = 1u << 16;

class MemoryCard final : public SdkScsiCardSource {
public:
    explicit MemoryCard(fatgen::MemoryDisk& disk) : disk_(disk) {}
    int32_t Identify(const uint8_t*) override { return 0; }
    int32_t ReadSectors(uint32_t first, int32_t count, int16_t, void* buffer) override {
        for (int32_t i = 0; i < count; ++i) {
            if (!disk_.ReadSector(uint64_t(first) + uint32_t(i), static_cast<uint8_t*>(buffer) + size_t(i) * 512))
                return 0x5014;
        }
        return 0;
    }
    int32_t WriteSectors(uint32_t first, int32_t count, int16_t, const void* buffer) override {
        for (int32_t i = 0; i < count; ++i) {
            if (!disk_.WriteSector(uint64_t(first) + uint32_t(i),
                                   static_cast<const uint8_t*>(buffer) + size_t(i) * 512)) {
                return 0x5014;
            }
        }
        return 0;
    }
    int32_t VerifySectors(uint32_t, int32_t, uint32_t* failing) override {
        *failing = 0;
        return 0;
    }
    int32_t ReadMemory(uint32_t, uint32_t, uint8_t, void*) override { return 0; }
    int32_t WriteMemory(uint32_t, uint32_t, uint8_t, const void*) override { return 0; }

private:
    fatgen::MemoryDisk& disk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t capacity = uint64_t(kGeometry.heads) * kGeometry.sectorsPerTrack * kGeometry.cylinders;
    if (size > capacity * 512) return 0;
    fatgen::MemoryDisk disk(capacity);
    disk.Load(0, std::vector<uint8_t>(data, data + size));
    MemoryCard card(disk);
    SdkCardFatVolume volume(kGeometry, &card);
    uint16_t count = 0;
    if (volume.CountEntries("*", &count) != 0) return 0;
    std::vector<uint8_t> buffer(kReadLimit);
    for (int32_t index = -1; index <= int32_t(count); ++index) {
        SdkFatEntryRecord record;
        if (volume.FindEntry(index, "*", &record) != 0) continue;
        const uint32_t length = record.size < kReadLimit ? record.size : kReadLimit;
        volume.ReadRange(record.name, 0, length, buffer.data());
        volume.ReadRange(record.name, record.size / 2, length, buffer.data());
        uint8_t patch[3] = {1, 2, 3};
        volume.WriteRange(record.name, record.size / 3, sizeof patch, patch);
    }
    uint32_t free = 0;
    volume.GetFreeImageCount(1334528, &free);
    volume.Undelete();
    char name[13] = {};
    if (volume.GetEntryName("*", 0, name) == 0) {
        uint16_t deleted = 0;
        volume.DeleteFile(name, &deleted);
    }
    uint16_t all = 0;
    volume.DeleteAll("TIF", &all);
    return 0;
}
