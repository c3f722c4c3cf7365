// The program's global allocation functions: every new goes through the foundation's
// retry loop, so the purgeable-memory pool can free blocks before an allocation fails.
// Linked into executables only: a shared library must never carry these.
#include <cstdlib>
#include <new>

#include "foundation/AllocFailureHook.h"
#include "foundation/AllocStandIn.h"

namespace {

void* NothrowAllocate(size_t bytes) noexcept {
    try {
        return PictavelCore::AllocateOrThrow(bytes);
    } catch (...) {
        return nullptr;
    }
}

void* NothrowAllocateAligned(size_t bytes, std::align_val_t alignment) noexcept {
    try {
        return PictavelCore::AllocateAlignedOrThrow(bytes, static_cast<size_t>(alignment));
    } catch (...) {
        return nullptr;
    }
}

// The common case stays here: one load, one branch, then the heap.
void* Allocate(size_t bytes) {
    if (!PictavelCore::CurrentAllocStandIn()) {
        if (void* block = std::malloc(bytes ? bytes : 1)) return block;
    }
    return PictavelCore::AllocateOrThrow(bytes);
}

void Release(void* block) noexcept {
    if (PictavelCore::CurrentAllocStandIn()) PictavelCore::NoteRelease(block);
    std::free(block);
}

}  // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return NothrowAllocate(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return NothrowAllocate(bytes); }

void* operator new(size_t bytes, std::align_val_t alignment) {
    return PictavelCore::AllocateAlignedOrThrow(bytes, static_cast<size_t>(alignment));
}
void* operator new[](size_t bytes, std::align_val_t alignment) {
    return PictavelCore::AllocateAlignedOrThrow(bytes, static_cast<size_t>(alignment));
}
void* operator new(size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NothrowAllocateAligned(bytes, alignment);
}
void* operator new[](size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NothrowAllocateAligned(bytes, alignment);
}

void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
