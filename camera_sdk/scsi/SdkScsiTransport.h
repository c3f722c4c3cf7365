#pragma once
// A transport to one SCSI target: host adapter and target addressing, the address check,
// and the request-level operations that an ASPI implementation gives bodies to.
#include <cstdint>

#include "camera_sdk/scsi/SdkTransportBase.h"
#include "platform/Aspi.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkScsiTransport : public SdkTransportBase {
public:
    // The camera has left the bus (ASPI answers that the target no longer answers selection, or
    // no longer knows it): no wait brings it back, so the handshakes stop asking.
    static bool LeftTheBus(SdkStatus status) {
        return status == Platform::aspi::kSelectionTimeout || status == Platform::aspi::kNoDevice;
    }

    virtual SdkStatus ExecuteSrb(Platform::aspi::ExecuteBlock&) { return sdk_status::kOk; }
    virtual SdkStatus MapStatus(const Platform::aspi::ExecuteBlock&) { return sdk_status::kOk; }
    // Status in the high byte, adapter count in the low byte.
    virtual uint32_t GetSupportInfo() { return 0; }
    // Targets 0 to 6 on adapters below the adapter count.
    virtual SdkStatus CheckAddress(uint8_t adapter, uint8_t target);
    virtual SdkStatus HostAdapterInquiry(uint8_t) { return sdk_status::kOk; }
    virtual SdkStatus VendorRead(uint32_t, uint32_t, uint8_t, void*) { return sdk_status::kOk; }
    virtual SdkStatus VendorWrite(uint32_t, uint32_t, uint8_t, const void*) { return sdk_status::kOk; }
    virtual SdkStatus VendorCommand(uint8_t, uint32_t, void*, uint32_t, uint32_t) { return sdk_status::kOk; }
    virtual SdkStatus VendorTaggedRead(const uint8_t*, uint8_t, void*) { return sdk_status::kOk; }

    uint8_t AdapterCount() const { return adapterCount_; }
    uint8_t TargetId() const { return targetId_; }
    uint8_t AdapterId() const { return adapterId_; }
    void SetTargetId(uint8_t target) { targetId_ = target; }

protected:
    void SetAdapterCount(uint8_t count) { adapterCount_ = count; }
    void SetAdapterId(uint8_t adapter) { adapterId_ = adapter; }

private:
    uint8_t adapterCount_ = 0;
    uint8_t targetId_ = 0;
    uint8_t adapterId_ = 0;
};

}  // namespace TethrixSdk
