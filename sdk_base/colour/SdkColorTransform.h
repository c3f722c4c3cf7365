#pragma once
// One cached colour object of the SDK: a profile loaded into an image slot (kinds 3 to 7) or
// the combined transform of colour mode 2 or 3 (kinds 1 and 2). An evicted object keeps
// everything but its library transform and is reloaded on demand.
#include <cstdint>

#include <tethrix_sdk.h>
#include "platform/colour/tcms_records.h"

namespace TethrixSdk {

class SdkColorManager;

class SdkColorTransform {
public:
    static constexpr int32_t kPathSize = 260;

    SdkColorTransform(SdkColorManager* owner, uint32_t context, int32_t kind);

    bool IsProfile() const { return kind >= 3; }
    bool Loaded() const { return transform != 0; }
    // True for a profile of this kind and variant loaded from this path.
    bool SameProfile(int32_t otherKind, int32_t otherVariant, const char* otherPath) const;
    SdkProfileRecord Record() const;

    uint32_t id = 0;
    uint32_t stamp = 0;
    int32_t kind;
    uint32_t transform = 0;
    uint32_t context;
    int32_t inputs = 0;
    int32_t outputs = 0;
    SdkColorManager* owner;

    // Profiles.
    char path[kPathSize] = {};
    int32_t variant = 0;
    SpHeaderBlock header{};
    SpLoadRecord loadRecord{};

    // Combined transforms: the ids they were made from, and the header words they carry.
    uint32_t inputId = 0;
    uint32_t outputId = 0;
    uint32_t intermediateId = 0;
    uint32_t spaceA = 0;
    uint32_t spaceB = 0;
};

}  // namespace TethrixSdk
