#include "foundation/PooledHeapMemory.h"

#include <new>

#include "foundation/BlockOMemoryBase.h"
#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "platform/CriticalSection.h"

namespace PictavelCore {

void PooledHeapMemory::Create(uint32_t size, bool pooled, const CreateRules& rules) {
    if (owner_.IsAllocated() || data_.load()) return;
    uint8_t* data = Allocate(size, rules);
    data_.store(data);
    owner_.MarkAllocated(size);
    if (!pooled) return;
    try {
        owner_.RegisterWithPool();
    } catch (...) {
        // Memory the pool does not know about could never be purged: it goes back, and the
        // failure is the owner's 1502.
        data_.store(nullptr);
        owner_.MarkFree();
        ::operator delete(data);
        ThrowOrxError(rules.origin, 1502, rules.file, rules.poolLine);
    }
}

uint8_t* PooledHeapMemory::Allocate(uint32_t size, const CreateRules& rules) {
    if (rules.poolShortagePassesOn) {
        try {
            return static_cast<uint8_t*>(::operator new(size));
        } catch (const std::bad_alloc&) {
            FailEmpty(rules, rules.noMemoryLine);
        }
    }
    auto* data = static_cast<uint8_t*>(::operator new(size, std::nothrow));
    if (!data) FailEmpty(rules, rules.noMemoryLine);
    return data;
}

void PooledHeapMemory::FailEmpty(const CreateRules& rules, int32_t line) {
    owner_.MarkFree();
    ThrowOrxError(rules.origin, 1502, rules.file, line);
}

void PooledHeapMemory::Free(bool pooled, LevelOnFree level) {
    // Without a pool there is nothing to unregister from and no flush to race with; making
    // one here could fail for want of memory, inside a destructor.
    BlockOMemoryPool* pool = pooled ? BlockOMemoryPool::Existing() : nullptr;
    if (!pool) {
        if (data_.load()) Release(level);
        return;
    }
    Platform::ScopedLock lock(pool->GetLock());
    if (!data_.load()) return;
    pool->Unregister(&owner_);
    Release(level);
}

void PooledHeapMemory::Release(LevelOnFree level) {
    uint8_t* data = data_.load();
    owner_.MarkFree();
    if (level == LevelOnFree::kPurgeEarly) owner_.SetPurgeLevel(BlockOMemoryBase::kPurgeEarly);
    // Cleared last: an owner's Create, which looks only at the memory, goes on once the whole
    // reset is done and cannot have its own fresh block marked free by it.
    data_.store(nullptr);
    ::operator delete(data);
}

}  // namespace PictavelCore
