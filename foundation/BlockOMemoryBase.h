#pragma once
// A block of memory that the process-wide BlockOMemoryPool may free to satisfy an
// allocation that would otherwise fail, unless it is pinned (purge level 0). Its owner
// recreates the contents on the next use.
#include <atomic>
#include <cstdint>

namespace PictavelCore {

class BlockOMemoryBase {
public:
    static constexpr int32_t kPinned = 0;
    static constexpr int32_t kPurgeLate = 1;
    static constexpr int32_t kPurgeEarly = 2;

    explicit BlockOMemoryBase(int32_t purgeLevel = kPurgeEarly) : purgeLevel_(purgeLevel) {}
    virtual ~BlockOMemoryBase() = default;
    BlockOMemoryBase(const BlockOMemoryBase&) = delete;
    BlockOMemoryBase& operator=(const BlockOMemoryBase&) = delete;

    virtual void Create(uint32_t size) = 0;
    virtual void Free() = 0;
    virtual uint32_t GetSize() const { return size_.load(std::memory_order_relaxed); }
    // Seconds of the last use; 0 when not allocated.
    virtual uint32_t GetUseTime() const { return useTime_.load(std::memory_order_relaxed); }
    virtual void Touch();
    virtual bool IsAllocated() const { return allocated_.load(std::memory_order_relaxed); }
    virtual void* GetData() = 0;
    virtual int32_t GetPurgeLevel() const { return purgeLevel_.load(std::memory_order_relaxed); }
    virtual void SetPurgeLevel(int32_t level) { purgeLevel_.store(level, std::memory_order_relaxed); }

    void RegisterWithPool();
    void UnregisterFromPool();

protected:
    // The heap memory that BlockOMemory and the render buffers hold marks their state.
    friend class PooledHeapMemory;

    void MarkAllocated(uint32_t size);
    // Not allocated, use time 0, size 0.
    void MarkFree();

private:
    // A flush on another thread may free an unpinned block at any time.
    std::atomic<bool> allocated_{false};
    std::atomic<uint32_t> size_{0};
    std::atomic<uint32_t> useTime_{0};
    std::atomic<int32_t> purgeLevel_;
};

}  // namespace PictavelCore
