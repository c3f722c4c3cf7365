#pragma once
// Stage allocations that fail on purpose, through the stand-in of raw_image/stages/StageAlloc.h.
#include <cstdint>

namespace TethrixSdk {

// While it lives, the `ordinal`-th stage allocation after its construction fails (1 is the next
// one), on whichever thread it happens; every other allocation proceeds. One at a time.
class ScopedStageAllocFailure {
public:
    explicit ScopedStageAllocFailure(uint32_t ordinal);
    ~ScopedStageAllocFailure();
    ScopedStageAllocFailure(const ScopedStageAllocFailure&) = delete;
    ScopedStageAllocFailure& operator=(const ScopedStageAllocFailure&) = delete;

    // Whether the chosen allocation has been refused yet.
    bool Fired() const;
};

}  // namespace TethrixSdk
