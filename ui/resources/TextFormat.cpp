#include "ui/resources/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace TethrixUi {

std::string FormatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string out;
    if (needed > 0) {
        std::vector<char> buffer(size_t(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), size_t(needed));
    }
    va_end(again);
    return out;
}

}  // namespace TethrixUi
