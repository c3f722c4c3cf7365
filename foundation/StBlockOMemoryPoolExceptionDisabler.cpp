#include "foundation/StBlockOMemoryPoolExceptionDisabler.h"

#include "foundation/BlockOMemoryPool.h"

namespace PictavelCore {

StBlockOMemoryPoolExceptionDisabler::StBlockOMemoryPoolExceptionDisabler()
    : saved_(BlockOMemoryPool::GetPool(true)->GetExceptionsEnabled()) {
    BlockOMemoryPool::GetPool(true)->SetExceptionsEnabled(0);
}

StBlockOMemoryPoolExceptionDisabler::~StBlockOMemoryPoolExceptionDisabler() {
    BlockOMemoryPool::GetPool(true)->SetExceptionsEnabled(saved_);
}

}  // namespace PictavelCore
