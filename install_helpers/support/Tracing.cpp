#include "install_helpers/support/Tracing.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/TraceLevels.h"

namespace TethrixInstall {

namespace {

constexpr std::size_t kLineBuffer = 1024;
constexpr std::size_t kMaxText = kLineBuffer - 2;  // room for "\n" and NUL

// Formats into `buffer` (kLineBuffer bytes), cut at kMaxText bytes; returns the length.
std::size_t FormatCut(char* buffer, const char* format, va_list args) {
    const int n = std::vsnprintf(buffer, kMaxText + 1, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    return std::size_t(n) < kMaxText ? std::size_t(n) : kMaxText;
}

}  // namespace

void TraceLine(const char* format, ...) {
    char buffer[kLineBuffer];
    va_list args;
    va_start(args, format);
    const std::size_t length = FormatCut(buffer, format, args);
    va_end(args);
    buffer[length] = '\n';
    buffer[length + 1] = 0;
    BroadcastLogLine(buffer);
}

void TraceFormat(const txDebugBase& object, const char* format, ...) {
    char message[kLineBuffer];
    va_list args;
    va_start(args, format);
    FormatCut(message, format, args);
    va_end(args);
    if (object.Word() & kTraceThreadId)
        TraceLine("%s <0x%x>: %s", object.Name(), unsigned(::gettid()), message);
    else
        TraceLine("%s: %s", object.Name(), message);
}

}  // namespace TethrixInstall
