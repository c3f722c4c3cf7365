#include "camera_core/ReadTextAttribute.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TethrixCore {

namespace {

// Reads up to `room` characters into a zeroed buffer of room + 1 and keeps what was delivered.
QLNXStatus ReadDelivered(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, int32_t room,
                         std::string& text) {
    std::vector<char> buffer(static_cast<size_t>(room) + 1, '\0');
    int32_t delivered = room;
    if (const QLNXStatus status = plugin.QLNXGetAttributeValue(ref, id, &delivered, buffer.data())) return status;
    const size_t usable = static_cast<size_t>(std::clamp(delivered, 0, room));
    text.assign(buffer.data(), strnlen(buffer.data(), usable));
    return QLNX_OK;
}

QLNXStatus ReadText(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text,
                    int32_t* reportedType) {
    text.clear();
    if (reportedType != nullptr) *reportedType = 0;
    if (plugin.QLNXGetAttributeInfo == nullptr || plugin.QLNXGetAttributeValue == nullptr) return QLNX_NOT_SUPPORTED;
    int32_t type = 0;
    int32_t length = 0;
    if (const QLNXStatus status = plugin.QLNXGetAttributeInfo(ref, id, &type, &length)) return status;
    if (reportedType != nullptr) {
        *reportedType = type;
        if (type != QLNX_TYPE_TEXT) return QLNX_OK;
    }
    if (length < 0 || length > kMaxTextAttribute) return QLNX_INVALID_VALUE;
    if (length == 0) return QLNX_OK;
    return ReadDelivered(plugin, ref, id, length, text);
}

}  // namespace

QLNXStatus ReadTextAttribute(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text) {
    return ReadText(plugin, ref, id, text, nullptr);
}

QLNXStatus ReadTextAttribute(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t id, std::string& text,
                             int32_t& type) {
    return ReadText(plugin, ref, id, text, &type);
}

QLNXStatus ReadListText(const PictavelCore::BBPlugIn& plugin, QLNXRef ref, int32_t index, std::string& text) {
    text.clear();
    if (plugin.QLNXGetAttributeValue == nullptr) return QLNX_NOT_SUPPORTED;
    return ReadDelivered(plugin, ref, index, kListTextRoom, text);
}

}  // namespace TethrixCore
