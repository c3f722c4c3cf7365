#pragma once
// Reads a text attribute of a plug-in reference. The plug-in may fill all the room it is given
// without a terminating NUL, so the text is taken only from what it delivered, in a zeroed
// buffer one byte longer than the room.
#include <cstdint>
#include <string>

#include "foundation/BBPlugIn.h"

namespace TethrixCore {

// Texts longer than this are refused as a failed read.
constexpr int32_t kMaxTextAttribute = 64 * 1024;

// The text up to its first NUL within the delivered count; 0, or the plug-in's status, or
// QLNX_INVALID_VALUE for a length outside 0 to kMaxTextAttribute. `text` is empty on failure.
QLNXStatus ReadTextAttribute(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text);

}  // namespace TethrixCore
