#pragma once
// The one rule for a name that came from a camera, a card or a caller before it becomes the
// name of a file on this computer.
#include <cstddef>
#include <string_view>

namespace Platform {

// The longest name, in bytes of its UTF-8 text: what the file systems pictures go to hold.
inline constexpr size_t kMaxFileNameBytes = 255;

// Whether `name` can become one plain file name here and on the volumes pictures are copied
// to (cards, exchange drives): 1 to 255 bytes, not "." or "..", and none of the reserved
// characters \ / : * ? " < > |, no control byte (0x00 to 0x1F) and no DEL (0x7F). A name
// that fails is refused by its caller, never repaired.
bool IsSafeFileName(std::string_view name);

}  // namespace Platform
