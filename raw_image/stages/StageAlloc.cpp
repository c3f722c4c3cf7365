#include "raw_image/stages/StageAlloc.h"

namespace TethrixSdk {

std::atomic<uint32_t> stand_ins::stageAllocCountdown{0};
std::atomic<bool> stand_ins::stageAllocFailed{false};

bool StageAllocAllowed()
{
    uint32_t left = stand_ins::stageAllocCountdown.load(std::memory_order_relaxed);
    while (left != 0) {
        if (stand_ins::stageAllocCountdown.compare_exchange_weak(left, left - 1)) {
            if (left != 1) return true;
            stand_ins::stageAllocFailed.store(true);
            return false;
        }
    }
    return true;
}

}  // namespace TethrixSdk
