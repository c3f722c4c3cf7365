#pragma once
// The one way the develop stages allocate their working memory: a failed allocation comes back
// as a null pointer, which each stage turns into its own status code. Tests can make the k-th
// allocation from now fail (raw_image/testing/ScopedStageAllocFailure.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace TethrixSdk {

namespace stand_ins {
// 0 (as in the program): no failure armed; otherwise the allocations still to pass before the
// one that fails. `stageAllocFailed` is set when it has failed.
extern std::atomic<uint32_t> stageAllocCountdown;
extern std::atomic<bool> stageAllocFailed;
}  // namespace stand_ins

// False when the allocation being made must fail on purpose.
bool StageAllocAllowed();

// `count` elements, uninitialised; null when they cannot be had.
template <class T>
std::unique_ptr<T[]> StageAlloc(size_t count)
{
    if (!StageAllocAllowed()) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

// `count` elements set to zero; null when they cannot be had.
template <class T>
std::unique_ptr<T[]> StageAllocZeroed(size_t count)
{
    if (!StageAllocAllowed()) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]());
}

}  // namespace TethrixSdk
