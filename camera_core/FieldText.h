#pragma once
// The text of a fixed-size character field of an SDK record: up to its first NUL, or the whole
// field when it has none.
#include <cstddef>
#include <cstring>
#include <string>

namespace TethrixCore {

inline std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace TethrixCore
