#include "foundation/StBlockOMemoryPoolExceptionDisabler.h"

#include "foundation/BlockOMemoryPool.h"

namespace PictavelCore {

StBlockOMemoryPoolExceptionDisabler::StBlockOMemoryPoolExceptionDisabler()
    : saved_(BlockOMemoryPool::GetPool(true)->GetExceptionsEnabled()) {
    BlockOMemoryPool::GetPool(true)->SetExceptionsEnabled(0);
}

// A pool that is gone has nothing to restore; making one here could fail for want of
// memory inside a destructor.
StBlockOMemoryPoolExceptionDisabler::~StBlockOMemoryPoolExceptionDisabler() {
    if (BlockOMemoryPool* pool = BlockOMemoryPool::Existing()) pool->SetExceptionsEnabled(saved_);
}

}  // namespace PictavelCore
