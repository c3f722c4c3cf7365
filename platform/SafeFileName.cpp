#include "platform/SafeFileName.h"

#include <algorithm>

namespace Platform {

namespace {

bool IsForbiddenInName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
    constexpr std::string_view kReserved = "\\/:*?\"<>|";
    return kReserved.find(c) != std::string_view::npos;
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileNameBytes || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), IsForbiddenInName);
}

}  // namespace Platform
