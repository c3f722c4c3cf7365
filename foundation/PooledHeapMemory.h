#pragma once
// The heap memory of a purgeable block: the one implementation of taking it, registering the
// block with the BlockOMemoryPool and giving it back under the pool's lock, which the heap
// block (BlockOMemory) and the render buffers share. The owner keeps its own answers to what
// its design leaves open: the error a failed creation throws, whether the pool's own 1500
// passes through, whether it stays out of the pool, and whether a free resets its purge level.
#include <atomic>
#include <cstdint>

namespace PictavelCore {

class BlockOMemoryBase;

class PooledHeapMemory {
public:
    // How the owner's Create behaves and fails.
    struct CreateRules {
        const char* origin;  // of the 1502 a failure throws
        const char* file;
        int32_t noMemoryLine;  // the heap could not supply the bytes
        int32_t poolLine;      // the pool could not take the block
        // The pool's 1500 (it could not purge enough) leaves Create unchanged; otherwise the
        // allocation simply fails and gives 1502 as well.
        bool poolShortagePassesOn;
    };
    enum class LevelOnFree { kKept, kPurgeEarly };

    explicit PooledHeapMemory(BlockOMemoryBase& owner) : owner_(owner) {}
    PooledHeapMemory(const PooledHeapMemory&) = delete;
    PooledHeapMemory& operator=(const PooledHeapMemory&) = delete;

    void* Data() const { return data_.load(std::memory_order_relaxed); }

    // Nothing when the owner is allocated already or holds memory. Otherwise takes `size`
    // bytes (the allocation functions let the pool purge other blocks first), marks the owner
    // allocated and, when `pooled`, registers it. A failure leaves the owner empty and throws
    // 1502 as `rules` say.
    void Create(uint32_t size, bool pooled, const CreateRules& rules);
    // Gives the memory back and marks the owner free; `level` says whether its purge level
    // goes back to "purge early". The memory is looked at under the pool's lock only: a
    // flush on another thread may be freeing the owner at this moment, and is done with it
    // before this returns.
    void Free(bool pooled, LevelOnFree level);

private:
    uint8_t* Allocate(uint32_t size, const CreateRules& rules);
    [[noreturn]] void FailEmpty(const CreateRules& rules, int32_t line);
    void Release(LevelOnFree level);

    BlockOMemoryBase& owner_;
    std::atomic<uint8_t*> data_{nullptr};
};

}  // namespace PictavelCore
