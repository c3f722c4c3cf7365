#include "camera_sdk/scsi/SdkScsiTransport.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {
constexpr uint8_t kTargetsPerAdapter = 7;  // ids 0 to 6; 7 is the adapter's own
}

SdkStatus SdkScsiTransport::CheckAddress(uint8_t adapter, uint8_t target) {
    if (adapterCount_ == 0) return sdk_status::kScsiNoAdapters;
    if (adapter >= adapterCount_) return sdk_status::kScsiBadAdapter;
    if (target >= kTargetsPerAdapter) return sdk_status::kScsiBadTarget;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
