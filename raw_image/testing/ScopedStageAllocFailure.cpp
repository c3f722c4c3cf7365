#include "raw_image/testing/ScopedStageAllocFailure.h"

#include "raw_image/stages/StageAlloc.h"

namespace TethrixSdk {

ScopedStageAllocFailure::ScopedStageAllocFailure(uint32_t ordinal)
{
    stand_ins::stageAllocFailed.store(false);
    stand_ins::stageAllocCountdown.store(ordinal);
}

ScopedStageAllocFailure::~ScopedStageAllocFailure()
{
    stand_ins::stageAllocCountdown.store(0);
    stand_ins::stageAllocFailed.store(false);
}

bool ScopedStageAllocFailure::Fired() const { return stand_ins::stageAllocFailed.load(); }

}  // namespace TethrixSdk
