#include "sdk_base/colour/SdkColorTransform.h"

#include <cstring>

namespace TethrixSdk {

SdkColorTransform::SdkColorTransform(SdkColorManager* manager, uint32_t ctx, int32_t objectKind)
    : kind(objectKind), context(ctx), owner(manager) {}

bool SdkColorTransform::SameProfile(int32_t otherKind, int32_t otherVariant, const char* otherPath) const {
    return IsProfile() && kind == otherKind && variant == otherVariant && std::strncmp(path, otherPath, kPathSize) == 0;
}

// 0, 1, kind, then the data and connection spaces (exchanged for every kind but the input
// profile), the output channel count and the variant.
SdkProfileRecord SdkColorTransform::Record() const {
    SdkProfileRecord record{};
    record.one = 1;
    record.kind = static_cast<uint32_t>(kind);
    if (IsProfile()) {
        bool input = kind == 3;
        record.spaceA = input ? header.dataSpace : header.connectionSpace;
        record.spaceB = input ? header.connectionSpace : header.dataSpace;
    } else {
        record.spaceA = spaceA;
        record.spaceB = spaceB;
    }
    record.outputChannels = static_cast<uint32_t>(outputs);
    record.variant = static_cast<uint32_t>(variant);
    return record;
}

}  // namespace TethrixSdk
