#include "camera_sdk/fire/Sbp2Status.h"

#include "camera_sdk/fire/FireBytes.h"
#include "sdk_base/status/FireStatus.h"

namespace TethrixSdk {

namespace {

uint32_t MapRequestComplete(uint32_t sbpStatus, uint32_t q2) {
    switch (sbpStatus) {
        case 0:
        case 11:
            return 0;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            return 0x110313 + sbpStatus;
        case 8:
        case 9:
        case 10:
            return 0x110312 + sbpStatus;
        case 12:
            return 0x11031D;
        default:
            // The camera's own result code.
            return q2 == fire_status::kCameraBusyReport ? uint32_t(fire_status::kTransportFailure) : q2;
    }
}

uint32_t MapTransportFailure(uint32_t sbpStatus) {
    switch (sbpStatus) {
        case 12:
            return 0x11031F;
        case 13:
            return 0x110326;
        case 15:
            return 0x110327;
        case 16:
            return 0x110328;
        default:
            // A transport failure is never a success, whatever its detail says.
            return fire_status::kTransportFailure;
    }
}

}  // namespace

uint32_t MapSbp2Status(uint32_t resp, uint32_t sbpStatus, uint32_t q2) {
    switch (resp) {
        case 0:
            return MapRequestComplete(sbpStatus, q2);
        case 1:
            return MapTransportFailure(sbpStatus);
        case 2:
            return fire_status::kIllegalRequest;
        default:
            return fire_status::kVendorResponse;
    }
}

Sbp2Status Sbp2Status::FromWire(const uint8_t* wire32) {
    Sbp2Status status;
    fire::QuadletsFromWire(wire32, status.q.size(), status.q.data());
    return status;
}

std::array<uint8_t, 24> Sbp2Status::Payload() const {
    std::array<uint8_t, 24> bytes{};
    fire::QuadletsToWire(&q[2], 6, bytes.data());
    return bytes;
}

uint32_t Sbp2Status::Map() const { return MapSbp2Status(Resp(), SbpStatus(), q[2]); }

}  // namespace TethrixSdk
