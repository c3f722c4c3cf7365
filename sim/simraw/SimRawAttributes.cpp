#include "sim/simraw/SimRawAttributes.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"

namespace simraw {

void SimRawAttributes::AddInt32(uint32_t id, int32_t value) { AddInt32s(id, 2, {value}); }

void SimRawAttributes::AddInt32s(uint32_t id, uint16_t type, const std::vector<int32_t>& values) {
    SimRawAttribute a;
    a.id = id;
    a.type = type;
    a.count = static_cast<uint32_t>(values.size());
    for (int32_t v : values) Platform::AppendLittle32(a.bytes, static_cast<uint32_t>(v));
    Add(std::move(a));
}

void SimRawAttributes::AddInt16s(uint32_t id, uint16_t type, const std::vector<int16_t>& values) {
    SimRawAttribute a;
    a.id = id;
    a.type = type;
    a.count = static_cast<uint32_t>(values.size());
    for (int16_t v : values) Platform::AppendLittle16(a.bytes, static_cast<uint16_t>(v));
    Add(std::move(a));
}

void SimRawAttributes::AddFloats(uint32_t id, uint16_t type, const std::vector<float>& values) {
    SimRawAttribute a;
    a.id = id;
    a.type = type;
    a.count = static_cast<uint32_t>(values.size());
    for (float f : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Platform::AppendLittle32(a.bytes, bits);
    }
    Add(std::move(a));
}

void SimRawAttributes::AddRect(uint32_t id, int32_t top, int32_t left, int32_t bottom, int32_t right) {
    SimRawAttribute a;
    a.id = id;
    a.type = 18;
    a.count = 1;
    for (int32_t v : {top, left, bottom, right}) Platform::AppendLittle32(a.bytes, static_cast<uint32_t>(v));
    Add(std::move(a));
}

void SimRawAttributes::AddText(uint32_t id, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    AddBytes(id, bytes);
}

void SimRawAttributes::AddBytes(uint32_t id, const std::vector<uint8_t>& bytes) {
    SimRawAttribute a;
    a.id = id;
    a.type = 5;
    a.bytes = bytes;
    a.count = static_cast<uint32_t>(a.bytes.size());
    Add(std::move(a));
}

void SimRawAttributes::Add(SimRawAttribute attribute) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& a) { return a.id == attribute.id; });
    if (it != items_.end())
        *it = std::move(attribute);
    else
        items_.push_back(std::move(attribute));
}

void SimRawAttributes::Remove(uint32_t id) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& a) { return a.id == id; }), items_.end());
}

const SimRawAttribute* SimRawAttributes::Find(uint32_t id) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& a) { return a.id == id; });
    return it == items_.end() ? nullptr : &*it;
}

std::vector<uint8_t> SimRawAttributes::Serialize() const {
    std::vector<uint8_t> out{'S', 'A', 'T', 'T'};
    Platform::AppendLittle32(out, kVersion);
    Platform::AppendLittle32(out, static_cast<uint32_t>(items_.size()));
    for (const auto& a : items_) {
        Platform::AppendLittle32(out, a.id);
        Platform::AppendLittle16(out, a.type);
        Platform::AppendLittle16(out, 0);
        Platform::AppendLittle32(out, a.count);
        Platform::AppendLittle32(out, static_cast<uint32_t>(a.bytes.size()));
        out.insert(out.end(), a.bytes.begin(), a.bytes.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

}  // namespace simraw
