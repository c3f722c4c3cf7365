#include "camera_core/CoreError.h"

#include <cstdio>
#include <memory>

#include "camera_core/CoreErrorCodes.h"

namespace TethrixCore {

void ThrowCoreError(const char* origin, int32_t code, const std::string& detail, const char* file, int32_t line) {
    auto error = std::make_unique<OrxError>(origin, code, file, line);
    if (!detail.empty()) error->SetText(detail.c_str());
    throw OrxErrp(error.release());
}

void ThrowPlugInCallFailed(const char* origin, const char* call, const char* file, int32_t line) {
    ThrowCoreError(origin, kErrPlugInCallFailed, std::string("failed on call to m_API->") + call, file, line);
}

std::string HexStatus(int32_t status) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(static_cast<uint32_t>(status)));
    return text;
}

}  // namespace TethrixCore
