#pragma once
// The root of the device transports: the SCSI operations a camera source asks for. Every
// operation of this base does nothing and answers 0.
#include <cstdint>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkTransportBase {
public:
    SdkTransportBase() = default;
    virtual ~SdkTransportBase() = default;
    SdkTransportBase(const SdkTransportBase&) = delete;
    SdkTransportBase& operator=(const SdkTransportBase&) = delete;

    virtual SdkStatus TestUnitReady() { return sdk_status::kOk; }
    virtual SdkStatus RequestSense(void*, uint32_t) { return sdk_status::kOk; }
    virtual SdkStatus Inquiry(void*, uint32_t) { return sdk_status::kOk; }
    virtual SdkStatus SendDiagnostic() { return sdk_status::kOk; }
    virtual SdkStatus ReadBlocks(uint32_t, int32_t, int16_t, void*) { return sdk_status::kOk; }
    virtual SdkStatus WriteBlocks(uint32_t, int32_t, int16_t, const void*) { return sdk_status::kOk; }
    // `failing` receives the first failing block of a medium error.
    virtual SdkStatus VerifyBlocks(uint32_t, int32_t, uint32_t*) { return sdk_status::kOk; }
};

}  // namespace TethrixSdk
