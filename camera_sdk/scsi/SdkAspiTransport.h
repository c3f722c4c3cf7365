#pragma once
// The SCSI transport over ASPI ("Wnaspi32.dll"): each operation becomes one request block,
// sent, waited for (10 s at most, then aborted) and mapped to an SDK status. Block and vendor
// transfers go in chunks of at most the adapter's maximum transfer: 0xF000 bytes, or 0x8000
// on adapters whose identifier begins "AHA15".
#include <cstdint>

#include "camera_sdk/scsi/SdkScsiTransport.h"
#include "platform/Modules.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkAspiTransport : public SdkScsiTransport {
public:
    static constexpr uint32_t kDefaultMaxTransfer = 0xF000;
    static constexpr uint32_t kSmallAdapterMaxTransfer = 0x8000;
    static constexpr uint32_t kRequestTimeoutMs = 10000;

    SdkAspiTransport();
    ~SdkAspiTransport() override;

    SdkStatus TestUnitReady() override;
    SdkStatus RequestSense(void* buffer, uint32_t length) override;
    SdkStatus Inquiry(void* buffer, uint32_t length) override;
    SdkStatus SendDiagnostic() override;
    SdkStatus ReadBlocks(uint32_t first, int32_t count, int16_t size, void* buffer) override;
    SdkStatus WriteBlocks(uint32_t first, int32_t count, int16_t size, const void* buffer) override;
    SdkStatus VerifyBlocks(uint32_t first, int32_t count, uint32_t* failing) override;

    SdkStatus ExecuteSrb(Platform::aspi::ExecuteBlock& block) override;
    SdkStatus MapStatus(const Platform::aspi::ExecuteBlock& block) override;
    uint32_t GetSupportInfo() override;
    SdkStatus HostAdapterInquiry(uint8_t adapter) override;
    SdkStatus VendorRead(uint32_t address, uint32_t length, uint8_t selector, void* buffer) override;
    SdkStatus VendorWrite(uint32_t address, uint32_t length, uint8_t selector, const void* buffer) override;
    SdkStatus VendorCommand(uint8_t subType, uint32_t length, void* buffer, uint32_t first, uint32_t second) override;
    SdkStatus VendorTaggedRead(const uint8_t* selector, uint8_t length, void* buffer) override;

    // 1 when ASPI is loaded with both entry points and at least one adapter.
    int32_t IsReady() const;
    uint32_t MaxTransfer() const { return maxTransfer_; }

private:
    // A zeroed execute block for the current adapter and target.
    Platform::aspi::ExecuteBlock NewBlock(uint8_t flags, uint8_t cdbLength, uint32_t dataLength,
                                          const void* data) const;
    SdkStatus BlockTransfer(uint8_t opcode, uint8_t flags, uint32_t first, int32_t count, int16_t size,
                            uint8_t* buffer);
    SdkStatus MemoryTransfer(uint8_t opcode, uint8_t flags, uint32_t address, uint32_t length, uint8_t selector,
                             uint8_t* buffer);
    void Abandon(Platform::aspi::ExecuteBlock& block);

    uint32_t maxTransfer_ = kDefaultMaxTransfer;
    Platform::ModuleHandle library_ = 0;
    Platform::aspi::SendCommandEntry send_ = nullptr;
    Platform::aspi::SupportInfoEntry supportInfo_ = nullptr;
};

}  // namespace TethrixSdk
