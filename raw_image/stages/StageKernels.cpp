#include "raw_image/stages/StageKernels.h"

namespace TethrixSdk {

namespace {

bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

const StageKernelTable& BestStageKernels()
{
    static const StageKernelTable* const best = ProcessorHasAvx2() ? &kAvx2StageKernels : &kPlainStageKernels;
    return *best;
}

size_t RunnableStageKernelCount()
{
    static const size_t count = ProcessorHasAvx2() ? 2 : 1;
    return count;
}

const StageKernelTable& RunnableStageKernels(size_t index)
{
    return index == 1 && RunnableStageKernelCount() == 2 ? kAvx2StageKernels : kPlainStageKernels;
}

}  // namespace TethrixSdk
