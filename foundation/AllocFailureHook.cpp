#include "foundation/AllocFailureHook.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "foundation/AllocStandIn.h"

namespace PictavelCore {

std::atomic<const AllocStandIn*> g_allocStandIn{nullptr};

namespace {

std::atomic<AllocFailureHookFn> g_allocFailureHook{nullptr};

// After a failed attempt: true when the caller should try again.
bool RecoverFrom(size_t bytes) {
    if (AllocFailureHookFn hook = g_allocFailureHook.load(std::memory_order_acquire)) {
        if (hook(bytes) != 0) return true;
    }
    if (std::new_handler handler = std::get_new_handler()) {
        handler();
        return true;
    }
    return false;
}

// Tells the stand-in that let an allocation go on what the heap answered.
void Settle(const AllocStandIn* standIn, void* block, size_t bytes) {
    if (!standIn) return;
    if (block) {
        standIn->admitted(block, bytes);
    } else {
        standIn->refused(bytes);
    }
}

}  // namespace

AllocFailureHookFn SetAllocFailureHook(AllocFailureHookFn hook) {
    return g_allocFailureHook.exchange(hook, std::memory_order_acq_rel);
}

AllocFailureHookFn GetAllocFailureHook() { return g_allocFailureHook.load(std::memory_order_acquire); }

void* TryAllocate(size_t bytes) {
    if (bytes == 0) bytes = 1;  // every allocation has an address of its own
    const AllocStandIn* standIn = CurrentAllocStandIn();
    if (standIn && !standIn->allows(bytes)) return nullptr;
    void* block = std::malloc(bytes);
    Settle(standIn, block, bytes);
    return block;
}

void* TryAllocateAligned(size_t bytes, size_t alignment) {
    if (bytes == 0) bytes = 1;
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    const AllocStandIn* standIn = CurrentAllocStandIn();
    if (standIn && !standIn->allows(bytes)) return nullptr;
    void* block = nullptr;
    if (posix_memalign(&block, alignment, bytes) != 0) block = nullptr;
    Settle(standIn, block, bytes);
    return block;
}

void NoteRelease(void* block) {
    if (const AllocStandIn* standIn = CurrentAllocStandIn()) standIn->released(block);
}

void* AllocateOrThrow(size_t bytes) {
    for (;;) {
        if (void* block = TryAllocate(bytes)) return block;
        if (!RecoverFrom(bytes)) throw std::bad_alloc();
    }
}

void* AllocateAlignedOrThrow(size_t bytes, size_t alignment) {
    for (;;) {
        if (void* block = TryAllocateAligned(bytes, alignment)) return block;
        if (!RecoverFrom(bytes)) throw std::bad_alloc();
    }
}

void* Malloc(size_t bytes) {
    try {
        return AllocateOrThrow(bytes);
    } catch (...) {
        return nullptr;
    }
}

void Free(void* block) {
    NoteRelease(block);
    std::free(block);
}

}  // namespace PictavelCore
