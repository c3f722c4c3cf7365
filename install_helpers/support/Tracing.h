#pragma once
// Writing trace lines. A line is formatted into at most 1022 bytes, then "\n" is appended.
#include "install_helpers/support/txDebugBase.h"

namespace TethrixInstall {

// The message alone, whatever the trace bits say, to every installed output.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "name: message", or "name <0xTID>: message" when the object's word has kTraceThreadId.
void TraceFormat(const txDebugBase& object, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace TethrixInstall
