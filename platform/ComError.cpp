#include "platform/ComError.h"

#include <cstdio>

#include "platform/SystemErrorText.h"

namespace Platform {

std::string ComError::ErrorMessage() const {
    std::string text = SystemErrorText(uint32_t(hresult_));
    if (!text.empty()) return text;
    char unknown[32];
    std::snprintf(unknown, sizeof unknown, "Unknown error 0x%08X", unsigned(hresult_));
    return unknown;
}

}  // namespace Platform
