#include "foundation/BlockOMemoryLock.h"

#include <optional>

#include "foundation/BlockOMemoryBase.h"
#include "foundation/BlockOMemoryPool.h"
#include "platform/CriticalSection.h"

namespace PictavelCore {

BlockOMemoryLock::BlockOMemoryLock(BlockOMemoryBase* block) : block_(block) {
    if (!block_) return;
    // Under the pool's lock: once pinned, no flush that already chose the block is running.
    Platform::ScopedLock lock(BlockOMemoryPool::GetPool(true)->GetLock());
    savedLevel_ = block_->GetPurgeLevel();
    block_->SetPurgeLevel(BlockOMemoryBase::kPinned);
}

BlockOMemoryLock::~BlockOMemoryLock() {
    if (!block_) return;
    // Also under the pool's lock: a flush that frees the block once it is unpinned must
    // come after every use the owner made of its bytes while it was pinned.
    BlockOMemoryPool* pool = BlockOMemoryPool::Existing();  // a destructor makes no pool
    std::optional<Platform::ScopedLock> lock;
    if (pool) lock.emplace(pool->GetLock());
    block_->Touch();
    block_->SetPurgeLevel(savedLevel_);
}

}  // namespace PictavelCore
