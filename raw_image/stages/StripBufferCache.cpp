#include "raw_image/stages/StripBufferCache.h"

#include <algorithm>

#include "raw_image/stages/StageAlloc.h"

namespace TethrixSdk {

namespace {

// Enough for the buffers and stage scratch of a render's workers at the largest pool.
constexpr size_t kMostKeptBlocks = 256;

}  // namespace

StripBufferCache::Block StripBufferCache::Take(size_t bytes, size_t& capacity)
{
    capacity = 0;
    if (!StageAllocAllowed()) return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->capacity >= bytes && (best == kept_.end() || it->capacity < best->capacity)) best = it;
        }
        if (best != kept_.end()) {
            Block block = std::move(best->block);
            capacity = best->capacity;
            kept_.erase(best);
            return block;
        }
    }
    return Fresh(bytes, capacity);
}

StripBufferCache::Block StripBufferCache::TakeNew(size_t bytes, size_t& capacity)
{
    capacity = 0;
    return StageAllocAllowed() ? Fresh(bytes, capacity) : nullptr;
}

StripBufferCache::Block StripBufferCache::Fresh(size_t bytes, size_t& capacity)
{
    Block block(new (std::nothrow) std::byte[bytes == 0 ? 1 : bytes]());
    capacity = block != nullptr ? bytes : 0;
    return block;
}

void StripBufferCache::Keep(Block block, size_t capacity)
{
    if (block == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back({capacity, std::move(block)});
    if (kept_.size() > kMostKeptBlocks) {
        const auto smallest = std::min_element(kept_.begin(), kept_.end(),
                                               [](const Kept& a, const Kept& b) { return a.capacity < b.capacity; });
        kept_.erase(smallest);
    }
}

void StripBufferCache::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.clear();
}

size_t StripBufferCache::KeptBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t bytes = 0;
    for (const Kept& kept : kept_) bytes += kept.capacity;
    return bytes;
}

}  // namespace TethrixSdk
