#pragma once
// A purgeable block on the heap. Its allocation goes through the program's operator new,
// so the pool may purge other blocks to make room for it.
#include <cstdint>

#include "foundation/BlockOMemoryBase.h"
#include "foundation/PooledHeapMemory.h"

namespace PictavelCore {

class BlockOMemory : public BlockOMemoryBase {
public:
    explicit BlockOMemory(int32_t purgeLevel = kPurgeEarly) : BlockOMemoryBase(purgeLevel) {}
    ~BlockOMemory() override;

    // Nothing when already allocated. Throws 1502 when the memory cannot be had, and
    // passes the pool's 1500 on unchanged.
    void Create(uint32_t size) override;
    // Also resets the purge level to 2, even under a BlockOMemoryLock.
    void Free() override;
    void* GetData() override { return memory_.Data(); }

    // Keeps a block of at least `size` bytes; otherwise recreates it without its contents.
    virtual void EnsureSize(uint32_t size);
    // Each whole unit gets the value; a shorter tail is left as it was.
    virtual void Fill32(uint32_t value);
    virtual void Fill16(uint32_t value);
    virtual void Fill8(uint32_t value);

protected:
    // Nonzero: a subclass manages the memory itself and the block stays out of the pool.
    uintptr_t unpooled_ = 0;

private:
    PooledHeapMemory memory_{*this};
};

}  // namespace PictavelCore
