#pragma once
// Names of files copied from a camera: the numbered name built from a template, and the suffix
// test of the plug-in-driven code.
#include <cstdint>
#include <string>

#include "platform/SafeFileName.h"

namespace TethrixCore {

// The template with the number (at least `digits` digits, zero-padded) in place of its first
// '*', or appended when it has none, followed by the image name's extension (from its first
// '.'). The template's part before the number is cut so that it, the number and the extension
// fit 259 characters; a longer result is left for the path layer to refuse.
void MakeNumberedFileName(const std::string& imageName, int32_t number, std::string& name,
                          const std::string& nameTemplate, int32_t digits, int32_t unused = 0);

// The running number `offset` places after `first`. The largest number a name may take is one
// below INT32_MAX, so that the number after it still fits: past that, kErrNumbersUsedUp from
// `origin`, before any file takes the number.
int32_t RunningNumber(int32_t first, int64_t offset, const char* origin);

// Whether a name that came from a camera can become one plain name on the computer: the
// platform's rule, which the SDK's sources follow as well.
using Platform::IsSafeFileName;

// Whether `text` ends with `suffix`, byte for byte; an empty suffix always does.
bool HasSuffix(const std::string& text, const std::string& suffix);

}  // namespace TethrixCore
