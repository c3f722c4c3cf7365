#include "foundation/BlockOMemoryPool.h"

#include <algorithm>
#include <mutex>
#include <utility>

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
        pool->previousHook_ = PictavelCore::SetAllocFailureHook(&BlockOMemoryPool::AllocFailureHook);
        pool->installedHook_ = true;
    }
    g_pool.store(pool, std::memory_order_release);
    return pool;
}

BlockOMemoryPool* BlockOMemoryPool::Existing() { return g_pool.load(std::memory_order_acquire); }

BlockOMemoryPool::~BlockOMemoryPool() {
    if (installedHook_) PictavelCore::SetAllocFailureHook(previousHook_);
    BlockOMemoryPool* self = this;
    g_pool.compare_exchange_strong(self, nullptr);
}

int BlockOMemoryPool::AllocFailureHook(size_t requestedBytes) {
    if (t_poolBusy) return 0;
    BlockOMemoryPool* pool = g_pool.load(std::memory_order_acquire);
    if (!pool) return 0;
    // Another try only after some memory came free: a request of 0 bytes is "covered" by
    // an empty flush too, and answering yes then would retry for ever.
    const uint64_t freed = pool->Flush(requestedBytes);
    return freed != 0 && freed >= requestedBytes ? 1 : 0;
}

void BlockOMemoryPool::Register(BlockOMemoryBase* block) {
    Platform::ScopedLock lock(lock_);
    BusyScope busy;
    blocks_.push_back(block);
    try {
        if (candidates_.capacity() < blocks_.capacity()) candidates_.reserve(blocks_.capacity());
    } catch (...) {
        blocks_.pop_back();  // a block the flush could not sort stays out of the register
        throw;
    }
}

void BlockOMemoryPool::Unregister(BlockOMemoryBase* block) {
    Platform::ScopedLock lock(lock_);
    BusyScope busy;
    auto it = std::find(blocks_.begin(), blocks_.end(), block);
    if (it != blocks_.end()) blocks_.erase(it);
}

size_t BlockOMemoryPool::BlockCount() {
    Platform::ScopedLock lock(lock_);
    return blocks_.size();
}

void BlockOMemoryPool::CollectCandidates() {
    candidates_.clear();
    for (size_t order = 0; order < blocks_.size(); ++order) {
        BlockOMemoryBase* block = blocks_[order];
        if (!block->IsAllocated() || block->GetPurgeLevel() == BlockOMemoryBase::kPinned) continue;
        if (candidates_.size() == candidates_.capacity()) break;  // cannot happen: see Register
        candidates_.push_back(Candidate{block, block->GetUseTime(), order});
    }
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.useTime != b.useTime ? a.useTime < b.useTime : a.order < b.order;
    });
}

uint64_t BlockOMemoryPool::FreeCandidate(Candidate& candidate) {
    BlockOMemoryBase* block = std::exchange(candidate.block, nullptr);
    const uint64_t size = block->GetSize();
    block->Free();
    return size;
}

bool BlockOMemoryPool::FreeFirstCovering(int32_t level, uint64_t minSize, uint64_t& freed) {
    for (Candidate& candidate : candidates_) {
        BlockOMemoryBase* block = candidate.block;
        if (block && block->IsAllocated() && block->GetPurgeLevel() == level && block->GetSize() >= minSize) {
            freed = FreeCandidate(candidate);
            return true;
        }
    }
    return false;
}

void BlockOMemoryPool::FreeInOrder(int32_t level, uint64_t size, uint64_t& total) {
    for (Candidate& candidate : candidates_) {
        if (total >= size) return;
        BlockOMemoryBase* block = candidate.block;
        if (block && block->IsAllocated() && block->GetPurgeLevel() == level) total += FreeCandidate(candidate);
    }
}

uint64_t BlockOMemoryPool::Flush(uint64_t size) {
    Platform::ScopedLock lock(lock_);
    BusyScope busy;
    CollectCandidates();

    // One block that covers the request comes before several that add up to it.
    for (int32_t level : {BlockOMemoryBase::kPurgeEarly, BlockOMemoryBase::kPurgeLate}) {
        if (uint64_t freed = 0; FreeFirstCovering(level, size, freed)) return freed;
    }
    if (size == 0) return 0;

    uint64_t total = 0;
    for (int32_t level : {BlockOMemoryBase::kPurgeEarly, BlockOMemoryBase::kPurgeLate}) {
        FreeInOrder(level, size, total);
        if (total >= size) return total;
    }
    if (exceptionsEnabled_.load()) ThrowOrxError("BlockOMemoryPool::Flush", 1500);
    return total;
}

}  // namespace PictavelCore
