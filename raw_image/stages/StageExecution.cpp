#include "raw_image/stages/StageExecution.h"

#include <algorithm>

#include "platform/WorkerPool.h"

namespace TethrixSdk {

namespace {

// Ranges per thread: enough to even out uneven rows, few enough to keep the hand-over cheap.
constexpr size_t kRangesPerThread = 4;
constexpr size_t kSmallestSampleRange = 4096;

}  // namespace

const StageKernelTable& KernelsOf(const StageExecution& execution)
{
    return execution.kernels ? *execution.kernels : BestStageKernels();
}

Platform::WorkerPool& PoolOf(const StageExecution& execution)
{
    return execution.pool ? *execution.pool : Platform::WorkerPool::Shared();
}

void ForEachRowRange(const StageExecution& execution, int32_t firstRow, int32_t endRow,
                     const std::function<void(int32_t, int32_t)>& fn)
{
    if (endRow <= firstRow) return;
    Platform::WorkerPool& pool = PoolOf(execution);
    const auto rows = static_cast<size_t>(endRow - firstRow);
    if (pool.Size() == 1) {
        fn(firstRow, endRow);
        return;
    }
    size_t grain = rows / (pool.Size() * kRangesPerThread);
    grain = std::max<size_t>(2, grain + (grain & 1));
    pool.ParallelFor(rows, grain, [&](size_t begin, size_t end) {
        fn(firstRow + static_cast<int32_t>(begin), firstRow + static_cast<int32_t>(end));
    });
}

void ForEachSampleRange(const StageExecution& execution, size_t count, const std::function<void(size_t, size_t)>& fn)
{
    if (count == 0) return;
    Platform::WorkerPool& pool = PoolOf(execution);
    if (pool.Size() == 1) {
        fn(0, count);
        return;
    }
    const size_t grain = std::max(kSmallestSampleRange, count / (pool.Size() * kRangesPerThread));
    pool.ParallelFor(count, grain, fn);
}

}  // namespace TethrixSdk
