#pragma once
// Test fault injection for the registry, per key: CI runs as root, so refusals that access
// rights would cause elsewhere are made here.
#include <cstdint>
#include <string>

#include "platform/Registry.h"

namespace Platform::registry {

enum class RegistryOp { kOpen, kCreate, kQuery, kSet };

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

// The code a call should fail with, or 0 (called by the registry before it acts).
int32_t TakeRegistryFault(RegistryOp op, HKey root, const std::string& path, uint32_t access);

}  // namespace Platform::registry
