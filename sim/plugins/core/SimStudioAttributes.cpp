// Attribute reads and writes of session, camera, property and item references.
#include <algorithm>
#include <cstring>
#include <optional>

#include "sim/plugins/core/SimJournal.h"
#include "sim/plugins/core/SimStudio.h"
#include "sim/plugins/image/SimImage.h"

namespace qlnxsim {
namespace {

bool ValidItemName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

QLNXStatus Answer(const std::optional<SimValue>& value, int32_t* type, int32_t* count, void* buffer, bool info) {
    if (!value) {
        if (type) *type = 0;
        if (count) *count = 0;
        return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    }
    return info ? value->Info(type, count) : value->Deliver(count, buffer);
}

}  // namespace

QLNXStatus SimStudio::ItemAttribute(SimNode& node, int32_t id, int32_t* type, int32_t* count, void* buffer, bool info) {
    auto over = node.Overrides().find(id);
    if (over != node.Overrides().end()) return Answer(SimValue::Raw(over->second), type, count, buffer, info);
    std::optional<SimValue> value;
    switch (id) {
        case QLNX_ATTR_ITEM_NAME:
            value = SimValue::Text(node.Name());
            break;
        case QLNX_ATTR_ITEM_SIZE:
            value =
                SimValue::Int(QLNX_TYPE_INTEGER,
                              static_cast<int32_t>(static_cast<uint32_t>(std::min<uint64_t>(node.Size(), UINT32_MAX))));
            break;
        case QLNX_ATTR_ITEM_FOLDER:
            value = SimValue::Int(QLNX_TYPE_INTEGER, node.IsFolder() ? 1 : 0);
            break;
        default:
            break;
    }
    return Answer(value, type, count, buffer, info);
}

QLNXStatus SimStudio::GetAttributeInfo(QLNXRef ref, int32_t id, int32_t* type, int32_t* count) {
    if (type) *type = 0;
    if (count) *count = 0;
    if (QLNXStatus s = faults_.Enter("QLNXGetAttributeInfo", id)) return s;
    if (!type || !count) return QLNX_INVALID_VALUE;
    return GetAttribute(ref, id, type, count, nullptr, true);
}

QLNXStatus SimStudio::GetAttributeValue(QLNXRef ref, int32_t id, int32_t* count, void* buffer) {
    if (QLNXStatus s = faults_.Enter("QLNXGetAttributeValue", id)) {
        if (count) *count = 0;
        return s;
    }
    if (!count) return QLNX_INVALID_VALUE;
    const QLNXStatus s = GetAttribute(ref, id, nullptr, count, buffer, false);
    if (s != QLNX_OK) *count = 0;
    return s;
}

QLNXStatus SimStudio::GetAttribute(QLNXRef ref, int32_t id, int32_t* type, int32_t* count, void* buffer, bool info) {
    QLNXStatus status = QLNX_OK;
    // An image answers under its own lock, never under the studio's.
    if (const std::shared_ptr<SimImage> image = ImageOf(ref, status))
        return info ? image->Info(id, type, count) : image->Get(id, count, buffer);
    if (status != QLNX_OK) return status;
    std::lock_guard<std::mutex> lock(mutex_);
    if (sessions_.count(ref)) {
        auto over = sessionOverrides_.find(id);
        if (over != sessionOverrides_.end()) return Answer(SimValue::Raw(over->second), type, count, buffer, info);
        std::optional<SimValue> value;
        if (id == QLNX_ATTR_RAW_EXTENSION) value = SimValue::Text(".DCR");
        return Answer(value, type, count, buffer, info);
    }
    auto found = refs_.find(ref);
    if (found == refs_.end()) return NoteBadRef(ref);
    SimRef& r = found->second;
    if (r.camera != 0 && CameraGone(r.camera)) return QLNX_CAMERA_GONE;
    switch (r.kind) {
        case RefKind::Camera: {
            SimCamera* camera = CameraById(r.camera);
            std::optional<SimValue> value;
            if (id == QLNX_ATTR_CAMERA_NAME) value = SimValue::Text(camera->Name());
            if (id == QLNX_ATTR_CAMERA_MODEL) value = SimValue::Text(camera->Model());
            if (id == QLNX_ATTR_CAMERA_FIRMWARE) value = SimValue::Text(camera->Firmware());
            return Answer(value, type, count, buffer, info);
        }
        case RefKind::Property: {
            SimCamera* camera = CameraById(r.camera);
            camera->SyncClock();
            SimProperty& prop = camera->Properties()[static_cast<size_t>(r.property)];
            // only value reads count towards a deferred apply, never the info
            const std::optional<SimValue> value = prop.Attribute(id, !info);
            return Answer(value, type, count, buffer, info);
        }
        case RefKind::Item:
            return ItemAttribute(*r.node, id, type, count, buffer, info);
        default:
            return Answer(std::nullopt, type, count, buffer, info);
    }
}

QLNXStatus SimStudio::RenameItem(SimRef& item, int32_t type, int32_t count, const void* value) {
    if (type != QLNX_TYPE_TEXT || count <= 0 || !value) return QLNX_INVALID_VALUE;
    const char* chars = static_cast<const char*>(value);
    const std::string name(chars, strnlen(chars, static_cast<size_t>(count)));
    if (!ValidItemName(name) || item.node->Detached() || !item.node->Parent()) return QLNX_INVALID_VALUE;
    // MEMORY and the cards are named by the camera: pictures and "storageCard" find them by name.
    if (item.node->Parent() == CameraById(item.camera)->Root()) return QLNX_INVALID_VALUE;
    const auto sibling = item.node->Parent()->Child(name);
    if (sibling && sibling != item.node) return QLNX_INVALID_VALUE;
    item.node->Rename(name);
    return QLNX_OK;
}

QLNXStatus SimStudio::SetAttributeValue(QLNXRef ref, int32_t id, int32_t type, int32_t count, const void* value) {
    if (QLNXStatus s = faults_.Enter("QLNXSetAttributeValue", id)) {
        NoteImageWrite(ref, id, type, count, value, s);
        return s;
    }
    SimJournal::Write("set " + std::to_string(ref) + " " + std::to_string(id) + " " + std::to_string(type) + " " +
                      std::to_string(count));
    QLNXStatus status = QLNX_OK;
    if (const std::shared_ptr<SimImage> image = ImageOf(ref, status)) {
        status = image->Set(id, type, count, value);
        NoteImageWrite(ref, id, type, count, value, status);
        return status;
    }
    if (status != QLNX_OK) return status;
    std::lock_guard<std::mutex> lock(mutex_);
    if (sessions_.count(ref)) return id == QLNX_ATTR_RAW_EXTENSION ? QLNX_INVALID_VALUE : QLNX_ATTRIBUTE_NOT_SUPPORTED;
    auto found = refs_.find(ref);
    if (found == refs_.end()) return NoteBadRef(ref);
    SimRef& r = found->second;
    if (r.camera != 0 && CameraGone(r.camera)) return QLNX_CAMERA_GONE;
    switch (r.kind) {
        case RefKind::Camera:
            return (id >= QLNX_ATTR_CAMERA_NAME && id <= QLNX_ATTR_CAMERA_FIRMWARE) ? QLNX_INVALID_VALUE
                                                                                    : QLNX_ATTRIBUTE_NOT_SUPPORTED;
        case RefKind::Property: {
            SimCamera* camera = CameraById(r.camera);
            SimProperty& prop = camera->Properties()[static_cast<size_t>(r.property)];
            if (id == QLNX_ATTR_PROP_VALUE) {
                if (prop.Key() == "clockSec") {
                    camera->SyncClock();
                    camera->ClockWasSet();
                }
                return prop.Write(type, count, value);
            }
            return prop.Attribute(id, false) ? QLNX_INVALID_VALUE : QLNX_ATTRIBUTE_NOT_SUPPORTED;
        }
        case RefKind::Item:
            if (id == QLNX_ATTR_ITEM_NAME) return RenameItem(r, type, count, value);
            return (id == QLNX_ATTR_ITEM_SIZE || id == QLNX_ATTR_ITEM_FOLDER) ? QLNX_INVALID_VALUE
                                                                              : QLNX_ATTRIBUTE_NOT_SUPPORTED;
        default:
            return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    }
}

}  // namespace qlnxsim
