#pragma once
// The process-wide register of purgeable blocks. When an allocation fails, its hook frees
// unpinned blocks, least recently used first, and lets the allocation try again.
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/AllocFailureHook.h"
#include "platform/CriticalSection.h"

namespace PictavelCore {

class BlockOMemoryBase;

class BlockOMemoryPool {
public:
    // The singleton, created by the first call. With `installHook` that first call also
    // makes the pool the allocation-failure hook; later calls ignore the argument.
    static BlockOMemoryPool* GetPool(bool installHook);
    // The singleton if there is one; never creates it (for the paths that must not allocate).
    static BlockOMemoryPool* Existing();

    // Restores the hook it replaced and clears the singleton; the blocks are not deleted.
    virtual ~BlockOMemoryPool();
    BlockOMemoryPool(const BlockOMemoryPool&) = delete;
    BlockOMemoryPool& operator=(const BlockOMemoryPool&) = delete;

    void Register(BlockOMemoryBase* block);
    void Unregister(BlockOMemoryBase* block);
    // Frees unpinned blocks until `size` bytes are free and returns the bytes freed.
    // Short of `size`: throws 1500 while exceptions are enabled, else returns the total.
    uint64_t Flush(uint64_t size);

    void SetExceptionsEnabled(int32_t enabled) { exceptionsEnabled_.store(enabled); }
    int32_t GetExceptionsEnabled() const { return exceptionsEnabled_.load(); }

    // Guards the register and every flush; recursive.
    Platform::CriticalSection& GetLock() { return lock_; }
    size_t BlockCount();

private:
    BlockOMemoryPool() = default;
    // A purgeable block as a flush found it, with its place in registration order.
    struct Candidate {
        BlockOMemoryBase* block;
        uint32_t useTime;
        size_t order;
    };

    static int AllocFailureHook(size_t requestedBytes);
    // Fills candidates_ with the purgeable blocks, least recently used first (registration
    // order breaking ties). Allocates nothing: it runs inside a failed allocation.
    void CollectCandidates();
    // Frees the first candidate of `level` holding at least `minSize` bytes, if any.
    bool FreeFirstCovering(int32_t level, uint64_t minSize, uint64_t& freed);
    // Frees the candidates of `level` in order until `total` reaches `size`.
    void FreeInOrder(int32_t level, uint64_t size, uint64_t& total);
    uint64_t FreeCandidate(Candidate& candidate);

    std::vector<BlockOMemoryBase*> blocks_;
    // Register keeps its capacity at least that of blocks_, so a flush never allocates.
    std::vector<Candidate> candidates_;
    Platform::CriticalSection lock_;
    std::atomic<int32_t> exceptionsEnabled_{1};
    bool installedHook_ = false;
    PictavelCore::AllocFailureHookFn previousHook_ = nullptr;
};

}  // namespace PictavelCore
