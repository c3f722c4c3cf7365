#pragma once
// The companion files of one image (its sound annotations), as an image uses them.

#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCompanionList {
public:
    virtual ~SdkCompanionList() = default;

    // 0 when the image has no sound.
    virtual uint16_t SoundFlag() const = 0;
    virtual SdkStatus GetSoundInfo(int32_t index, SdkSoundInfo* info) = 0;
    virtual SdkStatus GetSound(SdkSoundInfo* info, void* buffer) = 0;
};

}  // namespace TethrixSdk
