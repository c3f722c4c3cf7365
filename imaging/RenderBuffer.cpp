#include "imaging/RenderBuffer.h"

#include <new>

#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "platform/CriticalSection.h"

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
    if (IsAllocated() || data_.load()) return;
    uint8_t* data = nullptr;
    try {
        // The allocation functions let the pool purge other blocks before they give up.
        data = static_cast<uint8_t*>(::operator new(size, std::nothrow));
    } catch (const std::bad_alloc&) {
        MarkFree();
        ThrowOrxError(where, 1502, className, poolLine);
    }
    if (!data) {
        MarkFree();
        ThrowOrxError(where, 1502, className, noMemoryLine);
    }
    data_.store(data);
    MarkAllocated(size);
    try {
        RegisterWithPool();
    } catch (...) {
        // Memory the pool does not know about could never be purged: give it back.
        data_.store(nullptr);
        MarkFree();
        ::operator delete(data);
        ThrowOrxError(where, 1502, className, poolLine);
    }
}

void RenderBuffer::Free() {
    BlockOMemoryPool* pool = BlockOMemoryPool::Existing();
    if (!pool) {
        if (data_.load()) ReleaseData();
        return;
    }
    // Checked under the pool's lock: a flush on another thread may be freeing the buffer now.
    platform::ScopedLock lock(pool->GetLock());
    if (!data_.load()) return;
    pool->Unregister(this);
    ReleaseData();
}

void RenderBuffer::ReleaseData() {
    uint8_t* data = data_.load();
    MarkFree();
    // Cleared last, so that a Create waiting on the data sees a finished reset.
    data_.store(nullptr);
    ::operator delete(data);
}

}  // namespace PictavelCore
