#pragma once
// A pixel array that owns its memory on the heap: what previews and renderings are drawn
// into. New: 8-bit interleaved RGB (type 1, 3 samples, 1 byte each), no rectangle, no
// memory. The block is registered with the BlockOMemoryPool, which may free it when memory
// runs short while nobody pins it.
#include <cstdint>

#include "foundation/PixelArray.h"
#include "foundation/PooledHeapMemory.h"

namespace PictavelCore {

class RenderBuffer : public PixelArray {
public:
    RenderBuffer();
    ~RenderBuffer() override;

    // Nothing when memory is held already (the first memory is kept, whatever its size).
    // Throws 1502 when the heap cannot supply `size` bytes; the buffer then stays empty.
    void Create(uint32_t size) override;
    // Gives the memory back; unlike a BlockOMemory, the buffer keeps its purge level.
    void Free() override;
    void* GetData() override { return memory_.Data(); }

protected:
    // Create's work, with the failure reported as coming from `where` (class and line).
    void CreateBlock(uint32_t size, const char* where, const char* className, int32_t noMemoryLine, int32_t poolLine);

private:
    PooledHeapMemory memory_{*this};
};

}  // namespace PictavelCore
