#pragma once
// Orders records by their first signed 32-bit word.
#include "sdk_base/array/SdkByteComparator.h"

namespace TethrixSdk {

class SdkLongComparator : public SdkByteComparator {
public:
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    int32_t IsEqual(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
};

}  // namespace TethrixSdk
