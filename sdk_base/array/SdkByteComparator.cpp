#include "sdk_base/array/SdkByteComparator.h"

namespace TethrixSdk {

int32_t SdkByteComparator::Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    const uint32_t common = sizeA < sizeB ? sizeA : sizeB;
    for (uint32_t i = 0; i < common; ++i) {
        if (x[i] != y[i]) return int32_t(x[i]) - int32_t(y[i]);
    }
    if (sizeA == sizeB) return 0;
    return sizeA < sizeB ? -1 : 1;
}

int32_t SdkByteComparator::CompareToKey(const void*, uint32_t, const void*) const { return 1; }

}  // namespace TethrixSdk
