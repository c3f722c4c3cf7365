#pragma once
// Replaces the in-use probe of IsOpenForWriting while it lives.
#include <utility>

#include "platform/FileSystem.h"

namespace Platform {

class ScopedInUseProbe {
public:
    explicit ScopedInUseProbe(InUseProbe probe) : previous_(SetInUseProbeForTesting(std::move(probe))) {}
    ~ScopedInUseProbe() { SetInUseProbeForTesting(std::move(previous_)); }
    ScopedInUseProbe(const ScopedInUseProbe&) = delete;
    ScopedInUseProbe& operator=(const ScopedInUseProbe&) = delete;

private:
    InUseProbe previous_;
};

}  // namespace Platform
