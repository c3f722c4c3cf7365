#pragma once
// What the program's allocation functions do when the heap says no.
//
// Every replacement operator new (foundation/alloc) and PictavelCore::Malloc loop: try the
// heap; on failure ask the registered hook, which may free memory and answer nonzero to
// ask for another try; otherwise the standard new-handler, if any; otherwise fail.
// The hook runs inside the failing allocation, so it must not allocate itself.
#include <cstddef>

namespace PictavelCore {

using AllocFailureHookFn = int (*)(size_t requestedBytes);

// Installs `hook` (null removes it) and returns the one it replaces.
AllocFailureHookFn SetAllocFailureHook(AllocFailureHookFn hook);
AllocFailureHookFn GetAllocFailureHook();

// One heap attempt, with the stand-in of AllocStandIn.h consulted first; null on failure. Never throws.
void* TryAllocate(size_t bytes);
void* TryAllocateAligned(size_t bytes, size_t alignment);
// What the allocation functions call before freeing.
void NoteRelease(void* block);

// The retry loop. Throws whatever the hook or the new-handler throws, else std::bad_alloc.
void* AllocateOrThrow(size_t bytes);
void* AllocateAlignedOrThrow(size_t bytes, size_t alignment);
// The same loop for raw buffers of C-shaped code; null instead of any exception.
void* Malloc(size_t bytes);
void Free(void* block);

}  // namespace PictavelCore
