#pragma once
// Test fault injection for the registry, per key, through the stand-in of
// platform/StandInErrors.h: CI runs as root, so refusals that access rights would cause
// elsewhere are made here.
#include <cstdint>
#include <string>

#include "platform/Registry.h"
#include "platform/StandInErrors.h"

namespace Platform::registry {

// Makes calls of `op` on the key `path` of hive `root` fail with `code`: after `skip` matching
// calls pass, the next `times` fail (kEveryTime: all of them while the fault lives). For kOpen,
// a non-zero `accessMask` limits the fault to opens that ask for one of those rights, so that
// a key can be readable but not writable.
class ScopedRegistryFault {
public:
    static constexpr int kEveryTime = -1;
    ScopedRegistryFault(RegistryOp op, HKey root, std::string path, int32_t code, int times = kEveryTime, int skip = 0,
                        uint32_t accessMask = 0);
    ~ScopedRegistryFault();
    ScopedRegistryFault(const ScopedRegistryFault&) = delete;
    ScopedRegistryFault& operator=(const ScopedRegistryFault&) = delete;

    int Hits() const;

private:
    int id_;
};

}  // namespace Platform::registry
