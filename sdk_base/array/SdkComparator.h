#pragma once
// Orders the records of an SdkGlobalArray. Sizes are the byte sizes of the two records.
#include <cstdint>

namespace TethrixSdk {

class SdkComparator {
public:
    virtual ~SdkComparator() = default;
    virtual int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const = 0;
    virtual int32_t IsEqual(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const {
        return Compare(a, b, sizeA, sizeB) == 0 ? 1 : 0;
    }
    // Orders a record against a search key.
    virtual int32_t CompareToKey(const void* record, uint32_t size, const void* key) const = 0;
    virtual int32_t IsEqualToKey(const void* record, uint32_t size, const void* key) const {
        return CompareToKey(record, size, key) == 0 ? 1 : 0;
    }
};

}  // namespace TethrixSdk
