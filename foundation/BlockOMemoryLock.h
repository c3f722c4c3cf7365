#pragma once
// Pins a block for the life of the scope: no flush frees it meanwhile. On leaving, the
// block counts as used now and gets its purge level back.
#include <cstdint>

namespace PictavelCore {

class BlockOMemoryBase;

class BlockOMemoryLock {
public:
    explicit BlockOMemoryLock(BlockOMemoryBase* block);
    virtual ~BlockOMemoryLock();
    BlockOMemoryLock(const BlockOMemoryLock&) = delete;
    BlockOMemoryLock& operator=(const BlockOMemoryLock&) = delete;

private:
    BlockOMemoryBase* block_;
    int32_t savedLevel_ = 0;
};

}  // namespace PictavelCore
