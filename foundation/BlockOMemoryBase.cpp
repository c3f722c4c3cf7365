#include "foundation/BlockOMemoryBase.h"

#include "foundation/BlockOMemoryPool.h"
#include "platform/Clock.h"

namespace PictavelCore {

void BlockOMemoryBase::Touch() {
    useTime_.store(static_cast<uint32_t>(platform::WallSeconds()), std::memory_order_relaxed);
}

void BlockOMemoryBase::RegisterWithPool() { BlockOMemoryPool::GetPool(true)->Register(this); }

void BlockOMemoryBase::UnregisterFromPool() { BlockOMemoryPool::GetPool(true)->Unregister(this); }

void BlockOMemoryBase::MarkAllocated(uint32_t size) {
    Touch();
    allocated_ = true;
    size_ = size;
}

void BlockOMemoryBase::MarkFree() {
    allocated_ = false;
    useTime_.store(0, std::memory_order_relaxed);
    size_ = 0;
}

}  // namespace PictavelCore
