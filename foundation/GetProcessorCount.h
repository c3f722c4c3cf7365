#pragma once
#include <cstdint>

namespace PictavelCore {

// The processors this process may run on; at least 1.
uint32_t GetProcessorCount();

}  // namespace PictavelCore
