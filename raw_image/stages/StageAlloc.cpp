#include "raw_image/stages/StageAlloc.h"

#include <atomic>

namespace TethrixSdk {

namespace {

// 0: no failure armed; otherwise allocations still to pass before the one that fails.
std::atomic<uint32_t> g_failCountdown{0};
std::atomic<bool> g_fired{false};

}  // namespace

bool StageAllocAllowed()
{
    uint32_t left = g_failCountdown.load(std::memory_order_relaxed);
    while (left != 0) {
        if (g_failCountdown.compare_exchange_weak(left, left - 1)) {
            if (left != 1) return true;
            g_fired.store(true);
            return false;
        }
    }
    return true;
}

ScopedStageAllocFailure::ScopedStageAllocFailure(uint32_t ordinal)
{
    g_fired.store(false);
    g_failCountdown.store(ordinal);
}

ScopedStageAllocFailure::~ScopedStageAllocFailure()
{
    g_failCountdown.store(0);
    g_fired.store(false);
}

bool ScopedStageAllocFailure::Fired() const { return g_fired.load(); }

}  // namespace TethrixSdk
