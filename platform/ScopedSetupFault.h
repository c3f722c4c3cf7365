#pragma once
// Test fault injection for the INF store and the device store, per call.
#include <cstdint>

namespace Platform::devices {

enum class SetupCall { kCopyOemInf, kGetClassDevs, kEnumDeviceInfo, kGetDeviceInstanceId, kRemoveDevice };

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

// The code the call should fail with, or 0 (called by the stores before they act).
uint32_t TakeSetupFault(SetupCall call);

}  // namespace Platform::devices
