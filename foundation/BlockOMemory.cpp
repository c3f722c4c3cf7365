#include "foundation/BlockOMemory.h"

#include <cstring>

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
    static constexpr PooledHeapMemory::CreateRules kRules{"BlockOMemory::Create", __builtin_FILE(), __LINE__, __LINE__,
                                                          true};
    memory_.Create(size, unpooled_ == 0, kRules);
}

void BlockOMemory::Free() { memory_.Free(unpooled_ == 0, PooledHeapMemory::LevelOnFree::kPurgeEarly); }

void BlockOMemory::EnsureSize(uint32_t size) {
    if (IsAllocated() && GetSize() >= size) return;
    if (IsAllocated()) Free();
    Create(size);
}

void BlockOMemory::Fill32(uint32_t value) {
    if (auto* data = static_cast<uint8_t*>(memory_.Data())) FillUnits<uint32_t>(data, GetSize(), value);
}

void BlockOMemory::Fill16(uint32_t value) {
    if (auto* data = static_cast<uint8_t*>(memory_.Data()))
        FillUnits<uint16_t>(data, GetSize(), static_cast<uint16_t>(value));
}

void BlockOMemory::Fill8(uint32_t value) {
    if (auto* data = static_cast<uint8_t*>(memory_.Data())) std::memset(data, static_cast<uint8_t>(value), GetSize());
}

}  // namespace PictavelCore
