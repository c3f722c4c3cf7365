#include "camera_core/ReadTextAttribute.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TethrixCore {

QLNXStatus ReadTextAttribute(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text) {
    text.clear();
    if (plugin.QLNXGetAttributeInfo == nullptr || plugin.QLNXGetAttributeValue == nullptr) return QLNX_NOT_SUPPORTED;
    int32_t type = 0;
    int32_t length = 0;
    if (const QLNXStatus status = plugin.QLNXGetAttributeInfo(ref, id, &type, &length)) return status;
    if (length < 0 || length > kMaxTextAttribute) return QLNX_INVALID_VALUE;
    if (length == 0) return QLNX_OK;
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    int32_t delivered = length;
    if (const QLNXStatus status = plugin.QLNXGetAttributeValue(ref, id, &delivered, buffer.data())) return status;
    const size_t usable = static_cast<size_t>(std::clamp(delivered, 0, length));
    text.assign(buffer.data(), strnlen(buffer.data(), usable));
    return QLNX_OK;
}

}  // namespace TethrixCore
