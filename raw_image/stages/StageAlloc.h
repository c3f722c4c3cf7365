#pragma once
// The one way the develop stages allocate their working memory: a failed allocation comes back
// as a null pointer, which each stage turns into its own status code. Tests can make the k-th
// allocation from now fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace TethrixSdk {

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
