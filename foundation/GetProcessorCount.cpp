#include "foundation/GetProcessorCount.h"

#include "platform/Threads.h"

namespace PictavelCore {

uint32_t GetProcessorCount() { return Platform::ProcessorCount(); }

}  // namespace PictavelCore
