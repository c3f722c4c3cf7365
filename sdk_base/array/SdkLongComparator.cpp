#include "sdk_base/array/SdkLongComparator.h"

#include <cstring>

namespace TethrixSdk {

namespace {
int32_t FirstWord(const void* record) {
    int32_t value = 0;
    std::memcpy(&value, record, sizeof value);
    return value;
}
}  // namespace

// Compared, not subtracted: a subtraction overflows for words far apart.
int32_t SdkLongComparator::Compare(const void* a, const void* b, uint32_t, uint32_t) const {
    const int32_t x = FirstWord(a);
    const int32_t y = FirstWord(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t SdkLongComparator::IsEqual(const void* a, const void* b, uint32_t, uint32_t) const {
    return FirstWord(a) == FirstWord(b) ? 1 : 0;
}

}  // namespace TethrixSdk
