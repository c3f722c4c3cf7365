#include "sdk_base/colour/SdkColorImage.h"

#include "sdk_base/colour/SdkColorManager.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

// Checks in the image layer's order; a mode outside 2..4 other than 1 is stored unchecked
// (preparing its transform then refuses it with 0x6220, applying it with 0x6251).
SdkStatus SdkColorImage::SetColorMode(int32_t mode) {
    SdkImageColorRecord& record = ColorRecord();
    record.lastStatus = 0;
    if (mode != 1 && !HasColorData()) return sdk_status::kColorImageWithoutColour;
    if (record.ids[3] == 0) return sdk_status::kColorInputProfileMissing;
    int32_t outputType = ColorOutputType();
    if (mode != 1 && outputType >= 12 && outputType <= 14) return sdk_status::kColorModeForOutputType;
    if (mode == 2 && record.ids[4] == 0) return sdk_status::kColorOutputProfile2Missing;
    if (mode == 3 && record.ids[5] == 0) return sdk_status::kColorOutputProfile3Missing;
    record.mode = mode;
    return sdk_status::kOk;
}

int32_t SdkColorImage::GetColorMode() {
    SdkImageColorRecord& record = ColorRecord();
    record.lastStatus = 0;
    return record.mode;
}

SdkStatus SdkColorImage::SetColorProfile(const char* path, int32_t slot, int32_t variant, SdkProfileRecord* record,
                                         SdkProfileHeader* header) {
    SdkImageColorRecord& colour = ColorRecord();
    colour.lastStatus = 0;
    if (!HasColorData()) return sdk_status::kColorImageWithoutColour;
    SdkColorManager* manager = SdkColorManager::Peek();
    if (!manager) return sdk_status::kColorNotOpen;
    uint32_t id = 0;
    int32_t libraryStatus = 0;
    SdkStatus status = manager->LoadProfile(path, slot, variant, record, header, &id, &libraryStatus);
    colour.lastStatus = libraryStatus;
    if (status != sdk_status::kOk) return status;
    colour.ids[slot] = id;
    if (slot == 3 || slot == 4) colour.ids[1] = 0;
    if (slot == 3 || slot == 5 || slot == 6 || slot == 7) colour.ids[2] = 0;
    return sdk_status::kOk;
}

uint32_t SdkColorImage::GetColorProfile(int32_t slot) {
    if (slot < 1 || slot > 7) return 0;
    return ColorRecord().ids[slot];
}

int32_t SdkColorImage::GetColorStatus() { return ColorRecord().lastStatus; }

void SdkColorImage::SetColorStatus(int32_t status) { ColorRecord().lastStatus = status; }

}  // namespace TethrixSdk
