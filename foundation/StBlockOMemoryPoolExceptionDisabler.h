#pragma once
// For the life of the scope a memory shortage fails quietly instead of throwing 1500.
#include <cstdint>

namespace PictavelCore {

class StBlockOMemoryPoolExceptionDisabler {
public:
    StBlockOMemoryPoolExceptionDisabler();
    virtual ~StBlockOMemoryPoolExceptionDisabler();
    StBlockOMemoryPoolExceptionDisabler(const StBlockOMemoryPoolExceptionDisabler&) = delete;
    StBlockOMemoryPoolExceptionDisabler& operator=(const StBlockOMemoryPoolExceptionDisabler&) = delete;

private:
    int32_t saved_;
};

}  // namespace PictavelCore
