#pragma once
// The base of the objects that fill or apply a caller's 16-bit table: the table (not owned), its
// length and the largest value it may hold.
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkTableObject {
public:
    SdkTableObject() = default;
    // Frees nothing: the table belongs to the caller.
    virtual ~SdkTableObject() = default;
    SdkTableObject(const SdkTableObject&) = default;
    SdkTableObject& operator=(const SdkTableObject&) = default;

    // Two queries that no caller asks; they answer false.
    virtual bool IsShared() const { return false; }
    virtual bool IsOwned() const { return false; }
    // True when no table is attached or one was set.
    virtual bool IsReady() const { return table_ == nullptr || tableSet_; }
    // 0x6401 for a length that is not positive or not even, or a null table.
    virtual SdkStatus SetTable(uint16_t* table, int32_t length, int32_t maximum);
    virtual SdkStatus Build() { return sdk_status::kOk; }

    uint16_t* Table() const { return table_; }
    int32_t Length() const { return length_; }
    int32_t Maximum() const { return maximum_; }

protected:
    uint16_t* table_ = nullptr;
    const uint16_t* secondTable_ = nullptr;
    int32_t length_ = 0;
    int32_t maximum_ = 0;
    bool tableSet_ = false;
};

}  // namespace TethrixSdk
