#include "camera_sdk/frame/SdkDriverState.h"

#include "camera_sdk/include/tethrix_sdk.h"

int32_t SdkDriverState::Open(uint32_t flags) {
    if ((flags & ~1u) != 0) {
        return DC_STATUS_BAD_FLAGS;
    }
    openFlags_ = flags;
    return DC_STATUS_OPENED_WITH_DEFAULTS;
}
