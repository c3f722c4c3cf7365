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

    virtual int32_t TestUnitReady() { return 0; }
    virtual int32_t RequestSense(void*, uint32_t) { return 0; }
    virtual int32_t Inquiry(void*, uint32_t) { return 0; }
    virtual int32_t SendDiagnostic() { return 0; }
    virtual int32_t ReadBlocks(uint32_t, int32_t, int16_t, void*) { return 0; }
    virtual int32_t WriteBlocks(uint32_t, int32_t, int16_t, const void*) { return 0; }
    // `failing` receives the first failing block of a medium error.
    virtual SdkStatus VerifyBlocks(uint32_t, int32_t, uint32_t*) { return 0; }
};

}  // namespace TethrixSdk
