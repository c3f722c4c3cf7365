#include "camera_sdk/fire/CindraRetryPolicy.h"

#include "camera_sdk/fire/Sbp2Initiator.h"
#include "sdk_base/status/FireStatus.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

bool IsRetryable(uint32_t result) {
    switch (result) {
        case fire_status::kDataCheckFailed:
        case fire_status::kCameraBusy:
        case fire_status::kCameraNotReady:
        case fire_status::kBusReset:
        case fire_status::kTransportFailure:
        case fire_status::kTransportBusy:
        case fire_status::kTransportRetryOnce:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<uint32_t> CindraRetryPolicy::After(uint32_t result) {
    ++attempts_;
    if (!IsRetryable(result)) return std::nullopt;
    if (result == fire_status::kTransportRetryOnce && limit_ > attempts_ + 1) limit_ = attempts_ + 1;
    if (attempts_ >= limit_) return std::nullopt;
    return (result == fire_status::kCameraNotReady || result == fire_status::kTransportRetryOnce) ? 250u : 500u;
}

}  // namespace TethrixSdk
