#include "camera_core/FileNaming.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"

namespace TethrixCore {

namespace {

constexpr int64_t kMaxName = 259;

// "%.*d": a negative digit count counts as none.
std::string FormatNumber(int32_t number, int32_t digits) {
    const int length = std::snprintf(nullptr, 0, "%.*d", static_cast<int>(digits), static_cast<int>(number));
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*d", static_cast<int>(digits), static_cast<int>(number));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

void MakeNumberedFileName(const std::string& imageName, int32_t number, std::string& name,
                          const std::string& nameTemplate, int32_t digits, int32_t unused) {
    (void)unused;
    // More digits than a name can hold make it too long all the same, without a huge text.
    const std::string numberText = FormatNumber(number, std::min<int32_t>(digits, kMaxName + 1));
    const size_t dot = imageName.find('.');
    const std::string extension = dot == std::string::npos ? std::string() : imageName.substr(dot);
    const size_t star = nameTemplate.find('*');
    const std::string before = nameTemplate.substr(0, star);
    const std::string after = star == std::string::npos ? std::string() : nameTemplate.substr(star + 1);
    const int64_t room = kMaxName - static_cast<int64_t>(numberText.size()) - static_cast<int64_t>(extension.size());
    const size_t cut = static_cast<size_t>(std::max<int64_t>(room, 0));
    name = before.substr(0, cut) + numberText + after + extension;
}

int32_t RunningNumber(int32_t first, int64_t offset, const char* origin) {
    const int64_t number = int64_t{first} + offset;
    if (number >= std::numeric_limits<int32_t>::max()) ThrowCoreError(origin, kErrNumbersUsedUp);
    return static_cast<int32_t>(number);
}

bool HasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace TethrixCore
