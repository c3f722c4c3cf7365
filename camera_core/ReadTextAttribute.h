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
// The room of one list text of a choice property; its buffer has one byte more.
constexpr int32_t kListTextRoom = 256;

// The text up to its first NUL within the delivered count; 0, or the plug-in's status, or
// QLNX_INVALID_VALUE for a length outside 0 to kMaxTextAttribute. `text` is empty on failure.
QLNXStatus ReadTextAttribute(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text);

// The same for an attribute whose value type decides whether it is a text at all: `type`
// receives the type the plug-in reports, and a value of any other type than text is not read
// (its elements need not be bytes); it answers 0 with an empty text.
QLNXStatus ReadTextAttribute(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text,
                             int32_t& type);

// A list text of a choice property (ids 0 up to the highest index): read without asking its
// length, into a zeroed buffer of kListTextRoom + 1 bytes with the room kListTextRoom.
QLNXStatus ReadListText(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t index, std::string& text);

}  // namespace TethrixCore
