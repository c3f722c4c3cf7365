#include "install_helpers/support/txLogOutputDebugString.h"

#include "platform/DebugOutput.h"

void txLogOutputDebugString::Output(const char* line) { platform::OutputDebugString(line); }
