#include "sim/plugins/image/SimImageAttributes.h"

#include <algorithm>
#include <cstring>

#include "sim/plugins/image/SimDevelop.h"
#include "sim/simraw/SimRawAttributes.h"

namespace qlnxsim {
namespace {

constexpr int32_t kExposureTableId = 1965;
constexpr int32_t kExposureTableEntries = 256;
constexpr int64_t kLargestValue = 64ll << 20;

// Attributes every body accepts although its file may not hold them yet.
bool WritableOnEveryBody(int32_t id) {
    switch (id) {
        case 1900:
        case 1903:
        case 1905:
        case 1921:
            return true;
        default:
            return SimImageAttributes::RenderOnly(id);
    }
}

}  // namespace

int32_t SimImageValue::Elements() const {
    const int32_t size = SimImageAttributes::ElementSize(type);
    const int64_t held = static_cast<int64_t>(bytes.size()) / size;
    return static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), held));
}

std::vector<int32_t> SimImageValue::Ints() const {
    std::vector<int32_t> out(static_cast<size_t>(std::min<int64_t>(Elements(), int64_t(bytes.size() / 4))));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

std::vector<int16_t> SimImageValue::Shorts() const {
    std::vector<int16_t> out(std::min(static_cast<size_t>(Elements()), bytes.size() / 2));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::vector<float> SimImageValue::Floats() const {
    std::vector<float> out(std::min(static_cast<size_t>(Elements()), bytes.size() / 4));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

int32_t SimImageAttributes::ElementSize(int32_t type) {
    switch (type) {
        case 9:
        case 17:
            return 2;
        case 1:
        case 2:
        case 8:
        case 10:
        case 15:
        case 19:
            return 4;
        case 18:
            return 16;
        default:
            return 1;
    }
}

bool SimImageAttributes::KnownType(int32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 5:
        case 8:
        case 9:
        case 10:
        case 15:
        case 17:
        case 18:
        case 19:
            return true;
        default:
            return false;
    }
}

bool SimImageAttributes::RenderOnly(int32_t id) { return id == 1950 || id == 1952 || id == 1953 || id == 1868; }

SimImageAttributes::SimImageAttributes(const std::vector<simraw::SimRawRecord>& records) {
    for (const auto& r : records) {
        const auto id = static_cast<int32_t>(r.id);
        if (stored_.count(id)) continue;  // the first record of an id counts
        order_.push_back(id);
        stored_[id] = SimImageValue{r.type, static_cast<int32_t>(std::min<uint32_t>(r.count, INT32_MAX)), r.data};
    }
}

std::optional<SimImageValue> SimImageAttributes::Value(int32_t id) const {
    if (auto it = set_.find(id); it != set_.end()) return it->second;
    if (auto it = stored_.find(id); it != stored_.end()) return it->second;
    if (id == kExposureTableId) return ExposureTable();
    return std::nullopt;
}

QLNXStatus SimImageAttributes::Info(int32_t id, int32_t* type, int32_t* count) const {
    const auto value = Value(id);
    if (!value) return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    *type = value->type;
    *count = value->count;
    return QLNX_OK;
}

QLNXStatus SimImageAttributes::Deliver(int32_t id, int32_t* count, void* buffer) const {
    const auto value = Value(id);
    if (!value) return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    if (*count < 0 || (*count > 0 && !buffer)) return QLNX_INVALID_VALUE;
    const int32_t n = std::min(*count, value->Elements());
    if (n > 0) std::memcpy(buffer, value->bytes.data(), static_cast<size_t>(n) * ElementSize(value->type));
    *count = n;
    return QLNX_OK;
}

QLNXStatus SimImageAttributes::Set(int32_t id, int32_t type, int32_t count, const void* value) {
    if (!KnownType(type) || count < 0 || (count > 0 && !value)) return QLNX_INVALID_VALUE;
    const int64_t size = int64_t(count) * ElementSize(type);
    if (size > kLargestValue) return QLNX_NO_MEMORY;
    const auto stored = stored_.find(id);
    if (stored == stored_.end() && !WritableOnEveryBody(id)) return QLNX_ATTRIBUTE_NOT_SUPPORTED;
    if (stored != stored_.end() && stored->second.type != type) return QLNX_INVALID_VALUE;
    const auto* bytes = static_cast<const uint8_t*>(value);
    set_[id] = SimImageValue{type, count, std::vector<uint8_t>(bytes, bytes + size)};
    setSerial_[id] = ++lastSerial_;
    return QLNX_OK;
}

bool SimImageAttributes::SetSince(int32_t later, int32_t earlier) const {
    const auto l = setSerial_.find(later);
    if (l == setSerial_.end()) return false;
    const auto e = setSerial_.find(earlier);
    return e == setSerial_.end() || e->second < l->second;
}

std::vector<uint8_t> SimImageAttributes::CommittedTable() const {
    simraw::SimRawAttributes table;
    auto add = [&](int32_t id, const SimImageValue& v) {
        simraw::SimRawAttribute a;
        a.id = static_cast<uint32_t>(id);
        a.type = static_cast<uint16_t>(v.type);
        a.count = static_cast<uint32_t>(v.count);
        a.bytes = v.bytes;
        table.Add(std::move(a));
    };
    for (int32_t id : order_) {
        auto set = set_.find(id);
        add(id, set != set_.end() && !RenderOnly(id) ? set->second : stored_.at(id));
    }
    for (const auto& [id, value] : set_)
        if (!stored_.count(id) && !RenderOnly(id)) add(id, value);
    return table.Serialize();
}

void SimImageAttributes::MarkCommitted() {
    for (auto it = set_.begin(); it != set_.end();) {
        if (RenderOnly(it->first)) {
            ++it;
            continue;
        }
        if (!stored_.count(it->first)) order_.push_back(it->first);
        stored_[it->first] = std::move(it->second);
        it = set_.erase(it);
    }
}

std::optional<SimImageValue> SimImageAttributes::ExposureTable() const {
    const auto levels = Value(1957);
    if (!levels) return std::nullopt;
    const SimDevelop develop(SimDevelopSettings::From(*this));
    SimImageValue table{2, kExposureTableEntries, {}};
    table.bytes.resize(kExposureTableEntries * 4);
    for (int32_t i = 0; i < kExposureTableEntries; ++i) {
        const int32_t v = develop.LevelsCurve(i * 4095 / (kExposureTableEntries - 1));
        std::memcpy(table.bytes.data() + size_t(i) * 4, &v, 4);
    }
    return table;
}

}  // namespace qlnxsim
