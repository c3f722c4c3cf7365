#pragma once
// What decides, while it is set, whether an allocation may go to the heap: the tests of the
// out-of-memory paths set it (foundation/testing/AllocFailureInjector.h). Unset, as in the
// program, an allocation pays one relaxed load. Its functions run inside the replacement
// operator new and PictavelCore::Malloc, before the heap is asked, and never allocate.
#include <atomic>
#include <cstddef>

namespace PictavelCore {

struct AllocStandIn {
    // False when this allocation must fail. One that may go on is settled by `admitted` (the
    // heap gave the block) or `refused` (it did not).
    bool (*allows)(size_t bytes);
    void (*admitted)(void* block, size_t bytes);
    void (*refused)(size_t bytes);
    // Before a block is freed.
    void (*released)(void* block);
};

// Constant-initialised: operator new may run before main.
extern std::atomic<const AllocStandIn*> g_allocStandIn;

inline const AllocStandIn* CurrentAllocStandIn() { return g_allocStandIn.load(std::memory_order_relaxed); }

}  // namespace PictavelCore
