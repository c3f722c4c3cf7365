// An arbitrary card: the input is its first sectors (the rest reads as zero). The volume
// mounts it, walks the root, reads every file it lists, recovers erased files and deletes
// one, all on an in-memory copy of the card.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "camera_sdk/scsi/SdkCardFatVolume.h"
#include "camera_sdk/scsi/SdkScsiCardSource.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/fatgen/MemoryDisk.h"

using namespace TethrixSdk;

namespace {

constexpr SdkCardGeometry kGeometry{2, 16, 128};  // 4,096 sectors
constexpr uint32_t kReadLimit = 1u << 16;
// Each step only has to stay inside the card; whether it succeeds on arbitrary bytes does not matter.
constexpr const char* kAnyCardFails = "a fuzzed card may refuse any step";

class MemoryCard final : public SdkScsiCardSource {
public:
    explicit MemoryCard(fatgen::MemoryDisk& disk) : disk_(disk) {}
    int32_t Identify(const uint8_t*) override { return 0; }
    SdkStatus ReadSectors(uint32_t first, int32_t count, int16_t, void* buffer) override {
        for (int32_t i = 0; i < count; ++i) {
            if (!disk_.ReadSector(uint64_t(first) + uint32_t(i), static_cast<uint8_t*>(buffer) + size_t(i) * 512))
                return sdk_status::kScsiIllegalRequest;
        }
        return sdk_status::kOk;
    }
    SdkStatus WriteSectors(uint32_t first, int32_t count, int16_t, const void* buffer) override {
        for (int32_t i = 0; i < count; ++i) {
            if (!disk_.WriteSector(uint64_t(first) + uint32_t(i),
                                   static_cast<const uint8_t*>(buffer) + size_t(i) * 512)) {
                return sdk_status::kScsiIllegalRequest;
            }
        }
        return sdk_status::kOk;
    }
    SdkStatus VerifySectors(uint32_t, int32_t, uint32_t* failing) override {
        *failing = 0;
        return sdk_status::kOk;
    }
    SdkStatus ReadMemory(uint32_t, uint32_t, uint8_t, void*) override { return sdk_status::kOk; }
    SdkStatus WriteMemory(uint32_t, uint32_t, uint8_t, const void*) override { return sdk_status::kOk; }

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
    if (volume.CountEntries("*", &count)) return 0;
    std::vector<uint8_t> buffer(kReadLimit);
    for (int32_t index = -1; index <= int32_t(count); ++index) {
        SdkFatEntryRecord record;
        if (volume.FindEntry(index, "*", &record)) continue;
        const uint32_t length = record.size < kReadLimit ? record.size : kReadLimit;
        sdk_status::Ignore(volume.ReadRange(record.name, 0, length, buffer.data()), kAnyCardFails);
        sdk_status::Ignore(volume.ReadRange(record.name, record.size / 2, length, buffer.data()), kAnyCardFails);
        uint8_t patch[3] = {1, 2, 3};
        sdk_status::Ignore(volume.WriteRange(record.name, record.size / 3, sizeof patch, patch), kAnyCardFails);
    }
    uint32_t free = 0;
    sdk_status::Ignore(volume.GetFreeImageCount(1334528, &free), kAnyCardFails);
    sdk_status::Ignore(volume.Undelete(), kAnyCardFails);
    char name[13] = {};
    if (volume.GetEntryName("*", 0, name) == sdk_status::kOk) {
        uint16_t deleted = 0;
        sdk_status::Ignore(volume.DeleteFile(name, &deleted), kAnyCardFails);
    }
    uint16_t all = 0;
    sdk_status::Ignore(volume.DeleteAll("TIF", &all), kAnyCardFails);
    return 0;
}
