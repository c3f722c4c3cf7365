#pragma once
// Processing defaults of the SDK, created by the first DCOpenDriver.
// (Interim: the defaults and the profile file arrive with the SDK utilities.)

#include <cstdint>

class SdkDriverState {
public:
    // Flags with a bit other than bit 0 set give DC_STATUS_BAD_FLAGS; else the success
    // code of DCOpenDriver.
    int32_t Open(uint32_t flags);
    const SdkDriverState* GetSettings() const { return this; }
    int32_t MemorySize() const { return static_cast<int32_t>(sizeof(SdkDriverState)); }

private:
    uint32_t openFlags_ = 0;
};
