#pragma once
// Throwing the core's errors: an OrxError inside an OrxErrp, with an optional detail that
// becomes the error's text.
#include <cstdint>
#include <string>

#include "foundation/OrxErrp.h"

namespace TethrixCore {

[[noreturn]] void ThrowCoreError(const char* origin, int32_t code, const std::string& detail = std::string(),
                                 const char* file = __builtin_FILE(), int32_t line = __builtin_LINE());

// A plug-in call that failed: kErrPlugInCallFailed with "failed on call to m_API-><call>".
[[noreturn]] void ThrowPlugInCallFailed(const char* origin, const char* call, const char* file = __builtin_FILE(),
                                        int32_t line = __builtin_LINE());

// A 32-bit status as "%lx" writes it: lower-case hexadecimal without prefix.
std::string HexStatus(int32_t status);

}  // namespace TethrixCore
