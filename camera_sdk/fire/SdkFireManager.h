#pragma once
// The IEEE-1394 manager as the frame uses it. The frame creates it through
// SdkFireManagerFactory, so the frame and its tests do not depend on the bus stack.

#include <cstdint>

class CindraTethrix;

namespace TethrixSdk {

// Device events and unsolicited statuses: (device handle, 4 status bytes).
using SdkFireStatusCallback = void (*)(uint32_t device, const uint8_t* bytes);

class SdkFireManager {
public:
    virtual ~SdkFireManager() = default;

    // 0, or the manager's own code.
    virtual int32_t Initialize(SdkFireStatusCallback callback) = 0;
    virtual void CloseManager() = 0;
    // Delivers pending device events and statuses on the caller's thread.
    virtual void LookForCameraEvents() = 0;
    // The exported manager behind this one, for the camera sources; null in tests.
    virtual CindraTethrix* Cindra() { return nullptr; }
};

}  // namespace TethrixSdk
