#include "camera_images/proimage/PlugInAttributes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace PictavelCore {

std::optional<PlugInAttributes::Info> PlugInAttributes::GetInfo(int32_t id) const {
    if (!plugin_ || !plugin_->QLNXGetAttributeInfo) return std::nullopt;
    Info info;
    if (plugin_->QLNXGetAttributeInfo(image_, id, &info.type, &info.count) != QLNX_OK) return std::nullopt;
    return info;
}

QLNXStatus PlugInAttributes::ReadRaw(int32_t id, int32_t room, void* buffer, int32_t& delivered) const {
    delivered = 0;
    if (!plugin_ || !plugin_->QLNXGetAttributeValue) return QLNX_NOT_SUPPORTED;
    int32_t count = room;
    const QLNXStatus status = plugin_->QLNXGetAttributeValue(image_, id, &count, buffer);
    // A plug-in that claims more than the room wrote nothing we may trust beyond it.
    delivered = std::clamp(count, 0, room);
    return status;
}

// The plug-in writes elements of the attribute's own type, which a file may declare wider than
// the caller expects: it writes into room for the widest element, and the caller gets its own.
QLNXStatus PlugInAttributes::ReadFixed(int32_t id, int32_t count, size_t elementSize, void* out,
                                       int32_t& delivered) const {
    delivered = 0;
    if (count <= 0) return ReadRaw(id, 0, out, delivered);
    std::vector<uint8_t> scratch(static_cast<size_t>(count) * kWidestElement, 0);
    const QLNXStatus status = ReadRaw(id, count, scratch.data(), delivered);
    std::memcpy(out, scratch.data(), static_cast<size_t>(count) * elementSize);
    return status;
}

std::optional<std::vector<int32_t>> PlugInAttributes::ReadInt32s(int32_t id, int32_t count) const {
    if (count < 0) return std::nullopt;
    std::vector<int32_t> values(static_cast<size_t>(count), 0);
    int32_t delivered = 0;
    if (ReadFixed(id, count, sizeof(int32_t), values.data(), delivered) != QLNX_OK || delivered != count)
        return std::nullopt;
    return values;
}

std::optional<int32_t> PlugInAttributes::ReadInt32(int32_t id) const {
    const auto values = ReadInt32s(id, 1);
    if (!values) return std::nullopt;
    return (*values)[0];
}

std::optional<int32_t> PlugInAttributes::ReadInt32(int32_t id, QLNXStatus& status) const {
    int32_t value = 0;
    int32_t delivered = 0;
    status = ReadFixed(id, 1, sizeof value, &value, delivered);
    if (status == QLNX_OK && delivered != 1) status = QLNX_INVALID_VALUE;
    if (status != QLNX_OK) return std::nullopt;
    return value;
}

std::optional<std::vector<float>> PlugInAttributes::ReadFloats(int32_t id, int32_t count) const {
    if (count < 0) return std::nullopt;
    std::vector<float> values(static_cast<size_t>(count), 0.0f);
    int32_t delivered = 0;
    if (ReadFixed(id, count, sizeof(float), values.data(), delivered) != QLNX_OK || delivered != count)
        return std::nullopt;
    return values;
}

std::optional<float> PlugInAttributes::ReadFloat(int32_t id) const {
    const auto values = ReadFloats(id, 1);
    if (!values) return std::nullopt;
    return (*values)[0];
}

std::optional<std::array<int16_t, 3>> PlugInAttributes::ReadTriple16(int32_t id) const {
    std::array<int16_t, 3> triple{};
    int32_t delivered = 0;
    if (ReadFixed(id, 3, sizeof(int16_t), triple.data(), delivered) != QLNX_OK || delivered != 3) return std::nullopt;
    return triple;
}

std::optional<QLNXRect> PlugInAttributes::ReadRect(int32_t id) const {
    QLNXRect rect{};
    int32_t delivered = 0;
    if (ReadFixed(id, 1, sizeof rect, &rect, delivered) != QLNX_OK || delivered != 1) return std::nullopt;
    return rect;
}

std::optional<std::vector<int32_t>> PlugInAttributes::ReadList(int32_t id) const {
    const auto info = GetInfo(id);
    if (!info || info->count < 0 || info->count > kMaxListElements) return std::nullopt;
    if (info->count == 0) return std::vector<int32_t>();
    std::vector<int32_t> values(static_cast<size_t>(info->count), 0);
    int32_t delivered = 0;
    if (ReadFixed(id, info->count, sizeof(int32_t), values.data(), delivered) != QLNX_OK) return std::nullopt;
    values.resize(static_cast<size_t>(delivered));
    return values;
}

std::optional<std::string> PlugInAttributes::ReadText(int32_t id, int32_t* deliveredOut) const {
    const auto info = GetInfo(id);
    if (!info || info->type != QLNX_IMAGE_BYTES || info->count < 0) return std::nullopt;
    const int32_t room = std::min(info->count, kMaxTextBytes);
    std::vector<char> buffer(static_cast<size_t>(room) + 1, '\0');
    int32_t delivered = 0;
    if (ReadRaw(id, room, buffer.data(), delivered) != QLNX_OK) return std::nullopt;
    if (deliveredOut) *deliveredOut = delivered;
    return std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(delivered)));
}

std::optional<std::string> PlugInAttributes::ReadOptionalText(int32_t id) const {
    const auto info = GetInfo(id);
    if (!info || info->count <= 0) return std::string();
    return ReadText(id);
}

std::optional<std::vector<uint8_t>> PlugInAttributes::ReadBytes(int32_t id, int32_t count) const {
    if (count < 0 || count > kMaxBytes) return std::nullopt;
    // The plug-in writes elements of the declared type: only byte elements fit the buffer.
    const auto info = GetInfo(id);
    if (!info || info->type != QLNX_IMAGE_BYTES) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(count), 0);
    int32_t delivered = 0;
    if (ReadRaw(id, count, bytes.data(), delivered) != QLNX_OK) return std::nullopt;
    bytes.resize(static_cast<size_t>(delivered));
    return bytes;
}

QLNXStatus PlugInAttributes::Write(int32_t id, int32_t type, int32_t count, const void* value) const {
    if (!plugin_ || !plugin_->QLNXSetAttributeValue) return QLNX_NOT_SUPPORTED;
    return plugin_->QLNXSetAttributeValue(image_, id, type, count, value);
}

}  // namespace PictavelCore
