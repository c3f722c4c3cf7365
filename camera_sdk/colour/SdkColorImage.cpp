#include "camera_sdk/colour/SdkColorImage.h"

#include "camera_sdk/colour/SdkColorManager.h"
#include "camera_sdk/colour/SdkColorStatus.h"

int32_t SdkColorImage::SetColorMode(int32_t mode) {
    SdkImageColorRecord& record = ColorRecord();
    record.lastStatus = 0;
    if (mode < 1 || mode > 4) return kColorBadMode;
    if (mode == 1) {
        record.mode = mode;
        return kColorOk;
    }
    if (!HasColorData()) return kColorImageWithoutColour;
    int32_t outputType = ColorOutputType();
    if (outputType >= 12 && outputType <= 14) return kColorModeForOutputType;
    if (record.ids[3] == 0) return kColorInputProfileMissing;
    if (mode == 2 && record.ids[4] == 0) return kColorOutputProfile2Missing;
    if (mode == 3 && record.ids[5] == 0) return kColorOutputProfile3Missing;
    record.mode = mode;
    return kColorOk;
}

int32_t SdkColorImage::GetColorMode() { return ColorRecord().mode; }

int32_t SdkColorImage::SetColorProfile(const char* path, int32_t slot, int32_t variant, SdkProfileRecord* record,
                                       SdkProfileHeader* header) {
    if (!HasColorData()) return kColorImageWithoutColour;
    SdkColorManager* manager = SdkColorManager::Peek();
    if (!manager) return kColorNotOpen;
    uint32_t id = 0;
    int32_t libraryStatus = 0;
    int32_t status = manager->LoadProfile(path, slot, variant, record, header, &id, &libraryStatus);
    SdkImageColorRecord& colour = ColorRecord();
    colour.lastStatus = libraryStatus;
    if (status != kColorOk) return status;
    colour.ids[slot] = id;
    if (slot == 3 || slot == 4) colour.ids[1] = 0;
    if (slot == 3 || slot == 5 || slot == 6 || slot == 7) colour.ids[2] = 0;
    return kColorOk;
}

uint32_t SdkColorImage::GetColorProfile(int32_t slot) {
    if (slot < 1 || slot > 7) return 0;
    return ColorRecord().ids[slot];
}

int32_t SdkColorImage::GetColorStatus() { return ColorRecord().lastStatus; }

void SdkColorImage::SetColorStatus(int32_t status) { ColorRecord().lastStatus = status; }
