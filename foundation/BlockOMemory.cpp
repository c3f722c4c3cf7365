#include "foundation/BlockOMemory.h"

#include <cstring>
#include <new>

#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "platform/CriticalSection.h"

namespace PictavelCore {

namespace {

template <class Unit>
void FillUnits(uint8_t* data, uint32_t size, Unit value) {
    const uint32_t units = size / sizeof(Unit);
    for (uint32_t i = 0; i < units; ++i) std::memcpy(data + size_t(i) * sizeof(Unit), &value, sizeof(Unit));
}

}  // namespace

// Always through Free, which waits for a flush that may be freeing this very block on
// another thread: the object must outlive that flush's last touch of it.
BlockOMemory::~BlockOMemory() { BlockOMemory::Free(); }

void BlockOMemory::Create(uint32_t size) {
    if (IsAllocated() || data_.load()) return;
    uint8_t* data = nullptr;
    try {
        data = static_cast<uint8_t*>(::operator new(size));
    } catch (const std::bad_alloc&) {
        MarkFree();
        ThrowOrxError("BlockOMemory::Create", 1502);
    }
    data_.store(data);
    MarkAllocated(size);
    if (unpooled_) return;
    try {
        RegisterWithPool();
    } catch (...) {
        // A block the pool does not know about must not keep memory it could never purge.
        data_.store(nullptr);
        MarkFree();
        ::operator delete(data);
        ThrowOrxError("BlockOMemory::Create", 1502);
    }
}

void BlockOMemory::Free() {
    // Without a pool there is nothing to unregister from and no flush to race with; making
    // one here could fail for want of memory, inside a destructor.
    BlockOMemoryPool* pool = unpooled_ ? nullptr : BlockOMemoryPool::Existing();
    if (!pool) {
        if (data_.load()) ReleaseData();
        return;
    }
    // The data is checked under the pool's lock only: a flush on another thread may be
    // freeing the block right now, and must be done with it before the owner goes on.
    platform::ScopedLock lock(pool->GetLock());
    if (!data_.load()) return;
    pool->Unregister(this);
    ReleaseData();
}

void BlockOMemory::ReleaseData() {
    uint8_t* data = data_.load();
    MarkFree();
    SetPurgeLevel(kPurgeEarly);
    // Cleared last: an owner's Create, which looks only at the data, goes on once the
    // whole reset is done and cannot have its own fresh block marked free by it.
    data_.store(nullptr);
    ::operator delete(data);
}

void BlockOMemory::EnsureSize(uint32_t size) {
    if (IsAllocated() && GetSize() >= size) return;
    if (IsAllocated()) Free();
    Create(size);
}

void BlockOMemory::Fill32(uint32_t value) {
    if (uint8_t* data = data_.load()) FillUnits<uint32_t>(data, GetSize(), value);
}

void BlockOMemory::Fill16(uint32_t value) {
    if (uint8_t* data = data_.load()) FillUnits<uint16_t>(data, GetSize(), static_cast<uint16_t>(value));
}

void BlockOMemory::Fill8(uint32_t value) {
    if (uint8_t* data = data_.load()) std::memset(data, static_cast<uint8_t>(value), GetSize());
}

}  // namespace PictavelCore
