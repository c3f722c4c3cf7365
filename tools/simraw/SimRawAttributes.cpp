#include "tools/simraw/SimRawAttributes.h"

namespace simraw {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

void SimRawAttributes::AddInt32(uint32_t id, int32_t value) { AddInt32s(id, 2, {value}); }

void SimRawAttributes::AddInt32s(uint32_t id, uint16_t type, const std::vector<int32_t>& values) {
    SimRawAttribute a;
    a.id = id;
    a.type = type;
    a.count = static_cast<uint32_t>(values.size());
    for (int32_t v : values) PutU32(a.bytes, static_cast<uint32_t>(v));
    items_.push_back(std::move(a));
}

void SimRawAttributes::AddText(uint32_t id, const std::string& text) {
    SimRawAttribute a;
    a.id = id;
    a.type = 5;
    a.bytes.assign(text.begin(), text.end());
    a.bytes.push_back(0);
    a.count = static_cast<uint32_t>(a.bytes.size());
    items_.push_back(std::move(a));
}

std::vector<uint8_t> SimRawAttributes::Serialize() const {
    std::vector<uint8_t> out{'S', 'A', 'T', 'T'};
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(items_.size()));
    for (const auto& a : items_) {
        PutU32(out, a.id);
        PutU16(out, a.type);
        PutU16(out, 0);
        PutU32(out, a.count);
        PutU32(out, static_cast<uint32_t>(a.bytes.size()));
        out.insert(out.end(), a.bytes.begin(), a.bytes.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

}  // namespace simraw
