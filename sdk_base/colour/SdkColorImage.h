#pragma once
// What the colour front needs of an SDK image: its colour record and the record's operations.
// The image layer's SdkImageBase derives from this and answers the three pure questions.
#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/colour/SdkImageColorRecord.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkColorImage {
public:
    virtual ~SdkColorImage() = default;

    virtual SdkImageColorRecord& ColorRecord() = 0;
    virtual bool HasColorData() const = 0;
    virtual int32_t ColorOutputType() const = 0;

    // Clears the last status, then checks the mode against the image and its slots.
    virtual SdkStatus SetColorMode(int32_t mode);
    // The mode; clears the last status.
    virtual int32_t GetColorMode();
    // Clears the last status, then loads the profile into the slot through the colour manager
    // and keeps the library's status as the last status; a changed profile
    // forgets the combined transforms built from the slot.
    virtual SdkStatus SetColorProfile(const char* path, int32_t slot, int32_t variant, SdkProfileRecord* record,
                                      SdkProfileHeader* header);
    virtual uint32_t GetColorProfile(int32_t slot);
    virtual int32_t GetColorStatus();
    virtual void SetColorStatus(int32_t status);
};

}  // namespace TethrixSdk
