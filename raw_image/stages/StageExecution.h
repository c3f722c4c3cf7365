#pragma once
// Where a develop stage runs its loops: a worker pool and a kernel table. A stage splits its rows
// into ranges for the pool; each step writes only what no other range of the same step reads, so
// every split gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "raw_image/stages/StageKernels.h"

namespace Platform {
class WorkerPool;
}

namespace TethrixSdk {

class StripBufferCache;

struct StageExecution {
    Platform::WorkerPool* pool = nullptr;       // null: the process's render pool
    const StageKernelTable* kernels = nullptr;  // null: the best kernels of this processor
    // Samples one band of a tall strip holds at most (its rows times the strip's width); a strip
    // taller than a band renders band after band in buffers of that size. 0: the default size.
    // Pools of more than three threads share the room of three such bands, down to bands of 128
    // output rows.
    uint32_t bandSamples = 0;
    // Where stages keep their working buffers from one call to the next (a pipeline's own); null:
    // each call takes fresh memory.
    StripBufferCache* buffers = nullptr;
};

const StageKernelTable& KernelsOf(const StageExecution& execution);
Platform::WorkerPool& PoolOf(const StageExecution& execution);

// Calls fn(first, end) for ranges covering rows [firstRow, endRow), each starting an even number
// of rows after firstRow, spread over the pool; returns when all are done.
void ForEachRowRange(const StageExecution& execution, int32_t firstRow, int32_t endRow,
                     const std::function<void(int32_t, int32_t)>& fn);
// The same over samples [0, count).
void ForEachSampleRange(const StageExecution& execution, size_t count, const std::function<void(size_t, size_t)>& fn);

}  // namespace TethrixSdk
