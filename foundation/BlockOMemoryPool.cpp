#include "foundation/BlockOMemoryPool.h"

#include <algorithm>
#include <mutex>

#include "foundation/BlockOMemoryBase.h"
#include "foundation/OrxErrp.h"

namespace PictavelCore {

namespace {

std::atomic<BlockOMemoryPool*> g_pool{nullptr};
std::mutex g_poolCreation;

// Set while this thread works inside the pool: an allocation that fails there must not
// start a second flush over the register the first one is walking.
thread_local bool t_poolBusy = false;

class BusyScope {
public:
    BusyScope() : previous_(t_poolBusy) { t_poolBusy = true; }
    ~BusyScope() { t_poolBusy = previous_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool previous_;
};

}  // namespace

BlockOMemoryPool* BlockOMemoryPool::GetPool(bool installHook) {
    if (BlockOMemoryPool* pool = g_pool.load(std::memory_order_acquire)) return pool;
    std::lock_guard<std::mutex> lock(g_poolCreation);
    if (BlockOMemoryPool* pool = g_pool.load(std::memory_order_acquire)) return pool;
    auto* pool = new BlockOMemoryPool();
    if (installHook) {
        pool->previousHook_ = foundation::SetAllocFailureHook(&BlockOMemoryPool::AllocFailureHook);
        pool->installedHook_ = true;
    }
    g_pool.store(pool, std::memory_order_release);
    return pool;
}

BlockOMemoryPool* BlockOMemoryPool::Existing() { return g_pool.load(std::memory_order_acquire); }

BlockOMemoryPool::~BlockOMemoryPool() {
    if (installedHook_) foundation::SetAllocFailureHook(previousHook_);
    BlockOMemoryPool* self = this;
    g_pool.compare_exchange_strong(self, nullptr);
}

int BlockOMemoryPool::AllocFailureHook(size_t requestedBytes) {
    if (t_poolBusy) return 0;
    BlockOMemoryPool* pool = g_pool.load(std::memory_order_acquire);
    if (!pool) return 0;
    return pool->Flush(requestedBytes) >= requestedBytes ? 1 : 0;
}

void BlockOMemoryPool::Register(BlockOMemoryBase* block) {
    platform::ScopedLock lock(lock_);
    BusyScope busy;
    blocks_.push_back(block);
}

void BlockOMemoryPool::Unregister(BlockOMemoryBase* block) {
    platform::ScopedLock lock(lock_);
    BusyScope busy;
    auto it = std::find(blocks_.begin(), blocks_.end(), block);
    if (it != blocks_.end()) blocks_.erase(it);
}

size_t BlockOMemoryPool::BlockCount() {
    platform::ScopedLock lock(lock_);
    return blocks_.size();
}

BlockOMemoryBase* BlockOMemoryPool::OldestBlock(int32_t level, uint64_t minSize) {
    BlockOMemoryBase* oldest = nullptr;
    for (BlockOMemoryBase* block : blocks_) {
        if (!block->IsAllocated() || block->GetPurgeLevel() != level || block->GetSize() < minSize) continue;
        if (!oldest || block->GetUseTime() < oldest->GetUseTime()) oldest = block;
    }
    return oldest;
}

uint64_t BlockOMemoryPool::FreeBlock(BlockOMemoryBase* block) {
    const uint64_t size = block->GetSize();
    block->Free();
    return size;
}

uint64_t BlockOMemoryPool::Flush(uint64_t size) {
    platform::ScopedLock lock(lock_);
    BusyScope busy;

    // One block that covers the request comes before several that add up to it.
    for (int32_t level : {BlockOMemoryBase::kPurgeEarly, BlockOMemoryBase::kPurgeLate}) {
        if (BlockOMemoryBase* block = OldestBlock(level, size)) return FreeBlock(block);
    }
    if (size == 0) return 0;

    uint64_t total = 0;
    for (int32_t level : {BlockOMemoryBase::kPurgeEarly, BlockOMemoryBase::kPurgeLate}) {
        // Each round frees one block, so the register's size bounds the rounds even for
        // a block whose Free fails to let go.
        for (size_t round = 0, rounds = blocks_.size(); round < rounds; ++round) {
            BlockOMemoryBase* block = OldestBlock(level, 0);
            if (!block) break;
            total += FreeBlock(block);
            if (total >= size) return total;
        }
    }
    if (exceptionsEnabled_.load()) ThrowOrxError("BlockOMemoryPool::Flush", 1500);
    return total;
}

}  // namespace PictavelCore
