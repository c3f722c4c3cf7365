#include "sim/plugins/core/SimValue.h"

#include <algorithm>
#include <cstring>

namespace qlnxsim {

SimValue SimValue::Text(std::string text) {
    SimValue v;
    v.type = QLNX_TYPE_TEXT;
    v.isText = true;
    v.text = std::move(text);
    return v;
}

SimValue SimValue::Int(int32_t type, int32_t value) {
    SimValue v;
    v.type = type;
    v.ints = {value};
    return v;
}

SimValue SimValue::Raw(const SimAttributeOverride& override) {
    SimValue v;
    v.type = override.type;
    v.raw = &override;
    return v;
}

QLNXStatus SimValue::Info(int32_t* type, int32_t* count) const {
    if (type) *type = this->type;
    if (count) {
        if (raw)
            *count = raw->count;
        else if (isText)
            *count = static_cast<int32_t>(text.size());
        else
            *count = static_cast<int32_t>(ints.size());
    }
    return QLNX_OK;
}

QLNXStatus SimValue::Deliver(int32_t* count, void* buffer) const {
    if (!count) return QLNX_INVALID_VALUE;
    const int64_t room = std::max<int32_t>(*count, 0);
    if (room > 0 && !buffer) {
        *count = 0;
        return QLNX_INVALID_VALUE;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    if (raw) {
        const int64_t elements = std::max<int32_t>(raw->count, 0);
        const int64_t elementSize = elements ? static_cast<int64_t>(raw->bytes.size()) / elements : 0;
        const int64_t n = std::min(room, elements);
        if (n > 0 && elementSize > 0) std::memcpy(out, raw->bytes.data(), static_cast<size_t>(n * elementSize));
        *count = static_cast<int32_t>(n);
        return QLNX_OK;
    }
    if (isText) {
        const int64_t length = static_cast<int64_t>(text.size());
        const int64_t n = std::min(room, length);
        if (n > 0) std::memcpy(out, text.data(), static_cast<size_t>(n));
        if (room > n) out[n] = 0;
        *count = static_cast<int32_t>(n);
        return QLNX_OK;
    }
    const int64_t n = std::min<int64_t>(room, static_cast<int64_t>(ints.size()));
    if (n > 0) std::memcpy(out, ints.data(), static_cast<size_t>(n) * sizeof(int32_t));
    *count = static_cast<int32_t>(n);
    return QLNX_OK;
}

}  // namespace qlnxsim
