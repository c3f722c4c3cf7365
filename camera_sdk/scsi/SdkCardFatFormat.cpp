// Formatting the card: partition table, boot sector, empty root, fresh FATs, and a surface
// scan with VERIFY that marks the clusters of failing sectors bad.
#include <algorithm>
#include <cstring>
#include <vector>

#include "camera_sdk/scsi/Fat16Bytes.h"
#include "camera_sdk/scsi/SdkCardFatVolume.h"
#include "camera_sdk/scsi/SdkScsiCardSource.h"
#include "platform/ByteOrder.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kRootSectors = 32;                    // 512 entries
constexpr uint32_t kMetadataSectors = 1 + kRootSectors;  // boot sector and root, besides the FATs
constexpr uint32_t kVerifySectors = 1024;
constexpr uint32_t kMaxClusters = 0xFFF5;

void PutText(uint8_t* sector, size_t at, const char* text) { std::memcpy(sector + at, text, std::strlen(text) + 1); }

// Cameras and card readers never run these programs: the master boot program only says
// why it cannot start anything.
std::vector<uint8_t> MasterBootTemplate() {
    std::vector<uint8_t> mbr(fat16::kSectorBytes, 0);
    static const uint8_t kProgram[] = {0xFA, 0x33, 0xC0, 0x8E, 0xD0, 0xBC, 0x00, 0x7C, 0xFB, 0xCD, 0x18, 0xEB, 0xFE};
    std::memcpy(mbr.data(), kProgram, sizeof kProgram);
    PutText(mbr.data(), 139, "Invalid partition table");
    PutText(mbr.data(), 163, "Error loading operating system");
    PutText(mbr.data(), 194, "Missing operating system");
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    return mbr;
}

std::vector<uint8_t> BootSectorTemplate() {
    std::vector<uint8_t> boot(fat16::kSectorBytes, 0);
    static const uint8_t kJump[] = {0xEB, 0x3C, 0x90};
    std::memcpy(boot.data(), kJump, sizeof kJump);
    std::memcpy(boot.data() + 3, "MSDOS4.0", 8);
    static const uint8_t kProgram[] = {0x33, 0xC0, 0xCD, 0x16, 0xCD, 0x19};  // wait for a key, restart
    std::memcpy(boot.data() + 62, kProgram, sizeof kProgram);
    PutText(boot.data(), 414, "\r\nNon-System disk or disk error\r\nReplace and press any key when ready\r\n");
    std::memcpy(boot.data() + 486, "IO      SYS", 11);
    std::memcpy(boot.data() + 497, "MSDOS   SYS", 11);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    return boot;
}

void ReportFormatProgress(const DCProgressRecord* progress, int32_t state, int32_t percent) {
    // The answer is not consulted: a half-made format cannot be undone.
    if (progress != nullptr && progress->callback != nullptr) progress->callback(state, percent, 0, progress->user);
}

}  // namespace

SdkStatus SdkCardFatVolume::FormatLayout(uint32_t* total, uint32_t* sectorsPerCluster, uint32_t* sectorsPerFat) const {
    const uint64_t tracks = uint64_t(geometry_.heads) * geometry_.cylinders;
    if (geometry_.sectorsPerTrack == 0 || tracks < 2) return sdk_status::kBadFatSize;
    const uint64_t t = (tracks - 1) * geometry_.sectorsPerTrack;
    uint32_t s = 1;
    while (s < 128 && uint64_t(s) * kMaxClusters < t) s *= 2;
    if (t <= 32) return sdk_status::kBadFatSize;
    const auto a = uint16_t(((t - 32) / s + 257) >> 8);
    const auto b = uint16_t(((t - 2ull * a - 32) / s + 257) >> 8);
    const auto c = uint16_t(((t - 2ull * b - 32) / s + 255) >> 8);
    const uint32_t spf = std::max(b, c);
    // A card this large needs a FAT that the mount refuses: better no format than that one.
    if (spf == 0 || spf > 256 || t > 0xFFFFFFFFull) return sdk_status::kBadFatSize;
    if (t <= kMetadataSectors + 2ull * spf + s) return sdk_status::kBadFatSize;
    if ((t - kMetadataSectors - 2ull * spf) / s < uint64_t(kMinFat16Clusters)) return sdk_status::kBadFatSize;
    *total = uint32_t(t);
    *sectorsPerCluster = s;
    *sectorsPerFat = spf;
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::WriteFormatHeaders(uint32_t total, uint32_t sectorsPerCluster, uint32_t sectorsPerFat) {
    const uint32_t hidden = geometry_.sectorsPerTrack;
    std::vector<uint8_t> mbr = MasterBootTemplate();
    uint8_t* partition = &mbr[446];
    partition[0] = 0;
    partition[1] = 1;
    partition[2] = 1;
    partition[3] = 0;
    partition[4] = 6;
    partition[5] = uint8_t(geometry_.heads - 1);
    partition[6] = uint8_t(geometry_.sectorsPerTrack | (((geometry_.cylinders - 1) >> 2) & 0xC0));
    partition[7] = uint8_t((geometry_.cylinders - 1) & 0xFF);
    Platform::StoreLittle32(partition + 8, hidden);
    Platform::StoreLittle32(partition + 12, total);
    SdkStatus status = WriteSectorsAt(0, 1, mbr.data());
    if (status != 0) return status;

    std::vector<uint8_t> boot = BootSectorTemplate();
    Platform::StoreLittle16(&boot[11], fat16::kSectorBytes);
    boot[13] = uint8_t(sectorsPerCluster);
    Platform::StoreLittle16(&boot[14], 1);
    boot[16] = 2;
    Platform::StoreLittle16(&boot[17], kRootSectors * 16);
    Platform::StoreLittle16(&boot[19], total <= 0xFFFF ? total : 0);
    boot[21] = 0xF8;
    Platform::StoreLittle16(&boot[22], sectorsPerFat);
    Platform::StoreLittle16(&boot[24], geometry_.sectorsPerTrack);
    Platform::StoreLittle16(&boot[26], geometry_.heads);
    Platform::StoreLittle32(&boot[28], hidden);
    Platform::StoreLittle32(&boot[32], total);
    // A complete extended record: without it FAT checkers take the label field for a bad label.
    boot[38] = 0x29;
    std::memcpy(&boot[43], "NO NAME    ", 11);
    std::memcpy(&boot[54], "FAT16   ", 8);
    status = WriteSectorsAt(hidden, 1, boot.data());
    if (status != 0) return status;

    const std::vector<uint8_t> zeros(size_t(std::max(sectorsPerFat, kRootSectors)) * fat16::kSectorBytes, 0);
    return WriteSectorsAt(uint64_t(hidden) + 1 + 2ull * sectorsPerFat, kRootSectors, zeros.data());
}

void SdkCardFatVolume::MarkBad(int64_t cluster) {
    if (cluster >= 2 && cluster < layout_.clusterLimit) fat_[size_t(cluster)] = fat16::kBadCluster;
}

SdkStatus SdkCardFatVolume::ScanSurface(uint32_t total, uint32_t sectorsPerCluster, uint32_t sectorsPerFat,
                                        const DCProgressRecord* progress) {
    const int64_t s = sectorsPerCluster;
    const int64_t dataSectors = int64_t(total) - kMetadataSectors - 2 * int64_t(sectorsPerFat);
    const int64_t dataStart = int64_t(geometry_.sectorsPerTrack) + kMetadataSectors + 2 * int64_t(sectorsPerFat);
    int64_t offset = 0;
    while (dataSectors - offset > 0) {
        const auto count = uint32_t(std::min<int64_t>(dataSectors - offset, kVerifySectors));
        uint32_t failing = 0;
        if (owner_ == nullptr) return sdk_status::kInvalid;
        const SdkStatus status = owner_->VerifySectors(uint32_t(dataStart + offset), int32_t(count), &failing);
        if (status != 0) return status;
        const int64_t relative = int64_t(failing) - dataStart;
        if (failing == 0) {
            offset += count;
        } else if (relative >= offset && relative < offset + count) {
            const int64_t cluster = relative / s + 2;
            MarkBad(cluster);
            offset = (cluster - 1) * s;  // verify on right after the bad cluster
        } else {
            // The device names no sector of this range: none of it can be trusted.
            for (int64_t cluster = offset / s + 2; cluster <= (offset + count - 1) / s + 2; ++cluster) MarkBad(cluster);
            offset += count;
        }
        ReportFormatProgress(progress, DC_PROGRESS_RUNNING,
                             int32_t(std::min<int64_t>(100, offset * 100 / dataSectors)));
    }
    return sdk_status::kOk;
}

SdkStatus SdkCardFatVolume::Format(const DCProgressRecord* progress) {
    uint32_t total = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t sectorsPerFat = 0;
    SdkStatus status = FormatLayout(&total, &sectorsPerCluster, &sectorsPerFat);
    if (status != 0) return status;
    ReportFormatProgress(progress, DC_PROGRESS_START, 0);
    Unmount();
    status = WriteFormatHeaders(total, sectorsPerCluster, sectorsPerFat);
    if (status != 0) return status;

    layout_.sectorsPerCluster = sectorsPerCluster;
    const int64_t dataSectors = int64_t(total) - kMetadataSectors - 2 * int64_t(sectorsPerFat);
    layout_.clusterLimit = std::min<int64_t>(dataSectors / sectorsPerCluster + 2, int64_t(sectorsPerFat) * 256);
    try {
        fat_.assign(size_t(sectorsPerFat) * 256, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kInvalid;
    }
    fat_[0] = 0xFFF8;
    fat_[1] = 0xFFFF;
    status = ScanSurface(total, sectorsPerCluster, sectorsPerFat, progress);
    if (status != 0) return status;

    layout_.sectorsPerFat = sectorsPerFat;
    layout_.fatBytes = sectorsPerFat * fat16::kSectorBytes;
    layout_.firstFatSector = uint64_t(geometry_.sectorsPerTrack) + 1;
    layout_.secondFatSector = layout_.firstFatSector + sectorsPerFat;
    std::vector<uint8_t> bytes(layout_.fatBytes, 0);
    for (size_t i = 0; i < fat_.size(); ++i) Platform::StoreLittle16(&bytes[2 * i], fat_[i]);
    status = WriteSectorsAt(layout_.firstFatSector, sectorsPerFat, bytes.data());
    if (status != 0) return status;
    status = WriteSectorsAt(layout_.secondFatSector, sectorsPerFat, bytes.data());
    fat_.clear();
    if (status == 0) status = Mount();
    mountStatus_ = status;
    ReportFormatProgress(progress, DC_PROGRESS_DONE, 100);
    return status;
}

}  // namespace TethrixSdk
