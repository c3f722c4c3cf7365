#pragma once
// A card source over a sector store, for the volume's own tests: sectors move straight
// between the volume and the store, with failures on chosen sectors, refused reads and writes,
// and a write whose answer is lost.
#include <cstring>
#include <set>

#include "camera_sdk/scsi/SdkScsiCardSource.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/fatgen/FatCardImageBuilder.h"
#include "sim/scsi/SectorStore.h"

namespace TethrixSdk {

// The card the volume's tests use: 31,968 sectors in the partition.
inline constexpr fatgen::FatGeometry kCardGeometry{4, 32, 250};

class CardDisk : public SdkScsiCardSource {
public:
    explicit CardDisk(simscsi::SectorStore& store) : store_(store) {}

    int32_t Identify(const uint8_t*) override { return 0; }

    SdkStatus ReadSectors(uint32_t first, int32_t count, int16_t size, void* buffer) override {
        if (size != 512) return sdk_status::kInvalid;
        ++readCommands;
        if (failReads) return failReads;
        for (int32_t i = 0; i < count; ++i) {
            if (store_.IsBad(first + uint32_t(i))) return sdk_status::kMediumError;
            if (!store_.ReadSector(first + uint32_t(i), static_cast<uint8_t*>(buffer) + size_t(i) * 512)) {
                return sdk_status::kScsiIllegalRequest;
            }
        }
        return sdk_status::kOk;
    }

    SdkStatus WriteSectors(uint32_t first, int32_t count, int16_t size, const void* buffer) override {
        if (size != 512) return sdk_status::kInvalid;
        ++writeCommands;
        if (failWrites) return failWrites;
        for (int32_t i = 0; i < count; ++i) {
            if (!store_.WriteSector(first + uint32_t(i), static_cast<const uint8_t*>(buffer) + size_t(i) * 512)) {
                return sdk_status::kScsiIllegalRequest;
            }
        }
        if (writeCommands == answerLostAtWrite) return sdk_status::kScsiTimedOut;
        return sdk_status::kOk;
    }

    SdkStatus VerifySectors(uint32_t first, int32_t count, uint32_t* failing) override {
        ++verifyCommands;
        if (failVerify) return failVerify;
        const int64_t bad = store_.FirstBad(first, uint32_t(count));
        *failing = bad >= 0 ? uint32_t(bad) : 0;
        return sdk_status::kOk;
    }

    SdkStatus ReadMemory(uint32_t, uint32_t, uint8_t, void*) override { return sdk_status::kOk; }
    SdkStatus WriteMemory(uint32_t, uint32_t, uint8_t, const void*) override { return sdk_status::kOk; }

    int readCommands = 0;
    int writeCommands = 0;
    int verifyCommands = 0;
    SdkStatus failWrites = sdk_status::kOk;
    SdkStatus failVerify = sdk_status::kOk;
    SdkStatus failReads = sdk_status::kOk;
    // The write command of this number (counted as writeCommands counts) is done, but answers
    // a time-out: its answer is lost.
    int answerLostAtWrite = 0;

private:
    simscsi::SectorStore& store_;
};

}  // namespace TethrixSdk
