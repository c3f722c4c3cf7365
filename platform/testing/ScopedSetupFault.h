#pragma once
// Test fault injection for the INF store and the device store, per call, through the stand-in
// of platform/StandInErrors.h.
#include <cstdint>

#include "platform/StandInErrors.h"

namespace Platform::devices {

// After `skip` calls of `call` pass, the next `times` fail with the last error `code`.
class ScopedSetupFault {
public:
    ScopedSetupFault(SetupCall call, uint32_t code, int times = 1, int skip = 0);
    ~ScopedSetupFault();
    ScopedSetupFault(const ScopedSetupFault&) = delete;
    ScopedSetupFault& operator=(const ScopedSetupFault&) = delete;

    int Hits() const;

private:
    int id_;
};

}  // namespace Platform::devices
