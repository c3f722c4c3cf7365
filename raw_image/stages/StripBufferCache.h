#pragma once
// Working buffers of strip workers, kept by their pipeline from one render to the next, so that a
// render neither asks the system for fresh pages nor zeroes buffers its stages overwrite anyway. A
// block is zeroed only when it is new; a kept block holds what the last render left in it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace TethrixSdk {

class StripBufferCache {
public:
    using Block = std::unique_ptr<std::byte[]>;

    // The smallest kept block of at least `bytes`, else a new zeroed one, with its capacity; null
    // when the stage allocation is refused (a kept block counts as an allocation too).
    Block Take(size_t bytes, size_t& capacity);
    // A new zeroed block of `bytes`, kept by nobody; null when the stage allocation is refused.
    static Block TakeNew(size_t bytes, size_t& capacity);
    // Keeps `block` for a later Take; the smallest kept blocks go when too many are kept.
    void Keep(Block block, size_t capacity);
    size_t KeptBytes() const;
    // Lets go of every kept block.
    void Clear();

private:
    static Block Fresh(size_t bytes, size_t& capacity);

    struct Kept {
        size_t capacity = 0;
        Block block;
    };

    mutable std::mutex mutex_;
    std::vector<Kept> kept_;
};

// One worker buffer of T taken from a cache (or from the system without one) and given back when
// it goes.
template <class T>
class StripBuffer {
public:
    StripBuffer() = default;
    ~StripBuffer() { reset(); }
    StripBuffer(const StripBuffer&) = delete;
    StripBuffer& operator=(const StripBuffer&) = delete;

    // Room for `bytes`; false when it cannot be had.
    bool Allocate(StripBufferCache* cache, size_t bytes)
    {
        reset();
        block_ = cache != nullptr ? cache->Take(bytes, capacity_) : StripBufferCache::TakeNew(bytes, capacity_);
        cache_ = cache;
        return block_ != nullptr;
    }
    // Keeps the block it holds when that has room for `bytes`, else as Allocate.
    bool Reserve(StripBufferCache* cache, size_t bytes)
    {
        if (block_ != nullptr && capacity_ >= bytes && cache_ == cache) return true;
        return Allocate(cache, bytes);
    }
    T* get() const { return reinterpret_cast<T*>(block_.get()); }
    // Whole elements of T the block holds.
    size_t Count() const { return capacity_ / sizeof(T); }
    explicit operator bool() const { return block_ != nullptr; }
    void reset()
    {
        if (block_ != nullptr && cache_ != nullptr) cache_->Keep(std::move(block_), capacity_);
        block_.reset();
        capacity_ = 0;
    }

private:
    StripBufferCache* cache_ = nullptr;
    StripBufferCache::Block block_;
    size_t capacity_ = 0;
};

// Room for `count` elements: `room` when it holds as many (`roomCount`), else a block taken into
// `own` from `cache`; null when that cannot be had.
template <class T>
T* LentOrOwn(T* room, size_t roomCount, size_t count, StripBuffer<T>& own, StripBufferCache* cache)
{
    if (room != nullptr && roomCount >= count) return room;
    return own.Allocate(cache, count * sizeof(T)) ? own.get() : nullptr;
}

}  // namespace TethrixSdk
