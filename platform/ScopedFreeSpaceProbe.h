#pragma once
// Replaces the free-space probe of FreeBytesAvailable while it lives.
#include <utility>

#include "platform/FileSystem.h"

namespace Platform {

class ScopedFreeSpaceProbe {
public:
    explicit ScopedFreeSpaceProbe(FreeSpaceProbe probe) : previous_(SetFreeSpaceProbeForTesting(std::move(probe))) {}
    ~ScopedFreeSpaceProbe() { SetFreeSpaceProbeForTesting(std::move(previous_)); }
    ScopedFreeSpaceProbe(const ScopedFreeSpaceProbe&) = delete;
    ScopedFreeSpaceProbe& operator=(const ScopedFreeSpaceProbe&) = delete;

private:
    FreeSpaceProbe previous_;
};

}  // namespace Platform
