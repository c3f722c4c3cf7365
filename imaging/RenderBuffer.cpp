#include "imaging/RenderBuffer.h"

namespace PictavelCore {

RenderBuffer::RenderBuffer() {
    SetPixelType(kRGB);
    SetBytesPerSample(1);
    SetRowStride(0);
}

// Through Free, which waits for a flush that may be freeing this very buffer on another thread.
RenderBuffer::~RenderBuffer() { RenderBuffer::Free(); }

void RenderBuffer::Create(uint32_t size) { CreateBlock(size, "RenderBuffer::Create", "RenderBuffer", 190, 190); }

void RenderBuffer::CreateBlock(uint32_t size, const char* where, const char* className, int32_t noMemoryLine,
                               int32_t poolLine) {
    // The pool has tried to purge other blocks before the heap gives up; its shortage is
    // this buffer's 1502 as well.
    memory_.Create(size, true, {where, className, noMemoryLine, poolLine, false});
}

void RenderBuffer::Free() { memory_.Free(true, PooledHeapMemory::LevelOnFree::kKept); }

}  // namespace PictavelCore
