#pragma once
// Unsigned byte order over the common length, then the shorter record first.
// Records never equal a key.
#include "sdk_base/array/SdkComparator.h"

namespace TethrixSdk {

class SdkByteComparator : public SdkComparator {
public:
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    int32_t CompareToKey(const void* record, uint32_t size, const void* key) const override;
};

}  // namespace TethrixSdk
