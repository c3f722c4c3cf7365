// Buffer handles: 32-bit ids over memory that never moves, with a lock count.
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/colour/Tcms.h"

namespace Platform::cms {
namespace {

struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t locks = 0;
};

struct Buffers {
    std::mutex mutex;
    std::map<uint32_t, Buffer> live;
    uint32_t next = 1;
};

Buffers& TheBuffers() {
    static Buffers buffers;
    return buffers;
}

}  // namespace

uint32_t AllocBuffer(uint32_t size) {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
    if (!bytes) return 0;
    Buffers& buffers = TheBuffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    if (buffers.next == 0) return 0;
    uint32_t id = buffers.next++;
    buffers.live[id].bytes = std::move(bytes);
    return id;
}

void* LockBuffer(uint32_t buffer) {
    Buffers& buffers = TheBuffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    auto it = buffers.live.find(buffer);
    if (it == buffers.live.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.get();
}

int32_t UnlockBuffer(uint32_t buffer) {
    Buffers& buffers = TheBuffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    auto it = buffers.live.find(buffer);
    if (it == buffers.live.end() || it->second.locks == 0) return 0;
    return --it->second.locks > 0 ? 1 : 0;
}

int32_t FreeBuffer(uint32_t buffer) {
    Buffers& buffers = TheBuffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    auto it = buffers.live.find(buffer);
    if (it == buffers.live.end()) return static_cast<int32_t>(buffer);
    buffers.live.erase(it);
    return 0;
}

}  // namespace Platform::cms
