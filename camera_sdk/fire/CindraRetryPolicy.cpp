#include "camera_sdk/fire/CindraRetryPolicy.h"

#include "camera_sdk/fire/Sbp2Initiator.h"

namespace {

constexpr uint32_t kCameraBusy = 0x50000;
constexpr uint32_t kCameraNotReady = 0xD0000;
constexpr uint32_t kBusReset = 0x110313;
constexpr uint32_t kTransportFailure = 0x110325;
constexpr uint32_t kTransportBusy = 0x110326;
constexpr uint32_t kTransportRetryOnce = 0x110328;

bool IsRetryable(uint32_t result) {
    switch (result) {
        case Sbp2Initiator::kDataCheckFailed:
        case kCameraBusy:
        case kCameraNotReady:
        case kBusReset:
        case kTransportFailure:
        case kTransportBusy:
        case kTransportRetryOnce:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<uint32_t> CindraRetryPolicy::After(uint32_t result) {
    ++attempts_;
    if (!IsRetryable(result)) return std::nullopt;
    if (result == kTransportRetryOnce && limit_ > attempts_ + 1) limit_ = attempts_ + 1;
    if (attempts_ >= limit_) return std::nullopt;
    return (result == kCameraNotReady || result == kTransportRetryOnce) ? 250u : 500u;
}
