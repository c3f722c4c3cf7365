#include "foundation/BlockOMemoryBase.h"

#include "foundation/BlockOMemoryPool.h"
#include "platform/Clock.h"

namespace PictavelCore {

void BlockOMemoryBase::Touch() {
    useTime_.store(static_cast<uint32_t>(Platform::WallSeconds()), std::memory_order_relaxed);
}

void BlockOMemoryBase::RegisterWithPool() { BlockOMemoryPool::GetPool(true)->Register(this); }

void BlockOMemoryBase::UnregisterFromPool() { BlockOMemoryPool::GetPool(true)->Unregister(this); }

void BlockOMemoryBase::MarkAllocated(uint32_t size) {
    Touch();
    allocated_.store(true, std::memory_order_relaxed);
    size_.store(size, std::memory_order_relaxed);
}

void BlockOMemoryBase::MarkFree() {
    allocated_.store(false, std::memory_order_relaxed);
    useTime_.store(0, std::memory_order_relaxed);
    size_.store(0, std::memory_order_relaxed);
}

}  // namespace PictavelCore
