#include "camera_sdk/scsi/SdkScsiTransport.h"

#include "camera_sdk/scsi/SdkScsiStatus.h"

namespace {
constexpr uint8_t kTargetsPerAdapter = 7;  // ids 0 to 6; 7 is the adapter's own
}

int32_t SdkScsiTransport::CheckAddress(uint8_t adapter, uint8_t target) {
    if (adapterCount_ == 0) return SdkScsiStatus::kNoAdapters;
    if (adapter >= adapterCount_) return SdkScsiStatus::kBadAdapter;
    if (target >= kTargetsPerAdapter) return SdkScsiStatus::kBadTarget;
    return 0;
}
