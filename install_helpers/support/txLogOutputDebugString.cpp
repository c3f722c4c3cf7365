#include "install_helpers/support/txLogOutputDebugString.h"

#include "platform/DebugOutput.h"

namespace TethrixInstall {

void txLogOutputDebugString::Output(const char* line) { Platform::OutputDebugString(line); }

}  // namespace TethrixInstall
