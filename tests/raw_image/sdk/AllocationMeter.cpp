// The program's allocation functions for the measurement: the heap's own, counted. The size of
// a released block comes from the heap, so every form of delete counts alike.
#include "tests/raw_image/sdk/AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_held{0};
std::atomic<uint64_t> g_peak{0};

void RaisePeak(uint64_t bytes)
{
    uint64_t peak = g_peak.load(std::memory_order_relaxed);
    while (bytes > peak && !g_peak.compare_exchange_weak(peak, bytes, std::memory_order_relaxed)) {
    }
}

void* Counted(void* block)
{
    if (block != nullptr) {
        const uint64_t size = malloc_usable_size(block);
        RaisePeak(g_held.fetch_add(size, std::memory_order_relaxed) + size);
    }
    return block;
}

void* Take(size_t bytes, size_t alignment) noexcept
{
    if (bytes > allocation_meter::kLargestRequest) {
        RaisePeak(g_held.load(std::memory_order_relaxed) + bytes);
        return nullptr;
    }
    if (bytes == 0) bytes = 1;
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t))
        block = std::malloc(bytes);
    else if (posix_memalign(&block, alignment, bytes) != 0)
        block = nullptr;
    return Counted(block);
}

void* TakeOrThrow(size_t bytes, size_t alignment)
{
    if (void* block = Take(bytes, alignment)) return block;
    throw std::bad_alloc();
}

void Give(void* block) noexcept
{
    if (block == nullptr) return;
    g_held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

constexpr size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace allocation_meter {

uint64_t HeldNow() { return g_held.load(std::memory_order_relaxed); }
uint64_t Peak() { return g_peak.load(std::memory_order_relaxed); }
void RestartPeak() { g_peak.store(g_held.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace allocation_meter

void* operator new(size_t bytes) { return TakeOrThrow(bytes, kPlain); }
void* operator new[](size_t bytes) { return TakeOrThrow(bytes, kPlain); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return Take(bytes, kPlain); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return Take(bytes, kPlain); }
void* operator new(size_t bytes, std::align_val_t a) { return TakeOrThrow(bytes, static_cast<size_t>(a)); }
void* operator new[](size_t bytes, std::align_val_t a) { return TakeOrThrow(bytes, static_cast<size_t>(a)); }
void* operator new(size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Take(bytes, static_cast<size_t>(a));
}
void* operator new[](size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Take(bytes, static_cast<size_t>(a));
}

void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, size_t) noexcept { Give(block); }
void operator delete[](void* block, size_t) noexcept { Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete(void* block, std::align_val_t) noexcept { Give(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Give(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Give(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Give(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Give(block); }
