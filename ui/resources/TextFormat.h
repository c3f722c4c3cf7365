#pragma once
// printf-style formatting of interface texts whose format comes from the string table (its
// translations keep the English conversions in order), into a string of any length.
#include <string>

namespace TethrixUi {

__attribute__((format(printf, 1, 2))) std::string FormatText(const char* format, ...);

}  // namespace TethrixUi
