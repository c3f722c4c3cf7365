#include "sim/plugins/core/SimProperty.h"

#include <cstdlib>
#include <cstring>

namespace qlnxsim {

SimProperty SimProperty::Group(std::string key, std::string label) {
    SimProperty p(std::move(key), QLNX_TYPE_GROUP);
    p.label_ = std::move(label);
    p.access_ = QLNX_ACCESS_SECOND;
    return p;
}

SimProperty SimProperty::OnOff(std::string key, bool value) {
    SimProperty p(std::move(key), QLNX_TYPE_ON_OFF);
    p.maximum_ = 1;
    p.value_ = value ? 1 : 0;
    return p;
}

SimProperty SimProperty::Integer(std::string key, int32_t minimum, int32_t maximum, int32_t value, int32_t type) {
    SimProperty p(std::move(key), type);
    p.minimum_ = minimum;
    p.maximum_ = maximum;
    p.value_ = value;
    return p;
}

SimProperty SimProperty::Text(std::string key, int32_t maxLength, std::string value) {
    SimProperty p(std::move(key), QLNX_TYPE_TEXT);
    p.maxLength_ = maxLength;
    p.text_ = std::move(value);
    return p;
}

SimProperty SimProperty::List(std::string key, std::vector<std::string> texts, int32_t index) {
    SimProperty p(std::move(key), QLNX_TYPE_LIST);
    p.list_ = std::move(texts);
    p.maximum_ = static_cast<int32_t>(p.list_.size()) - 1;
    p.value_ = index;
    return p;
}

SimProperty SimProperty::NoValue(std::string key) { return SimProperty(std::move(key), QLNX_TYPE_NO_VALUE); }

SimProperty& SimProperty::ReadOnly() {
    access_ &= ~QLNX_ACCESS_WRITABLE;
    return *this;
}

SimProperty& SimProperty::Hidden() {
    access_ &= ~QLNX_ACCESS_SECOND;
    return *this;
}

SimProperty& SimProperty::Tip(std::string tip) {
    tip_ = std::move(tip);
    return *this;
}

SimProperty& SimProperty::Label(std::string label) {
    label_ = std::move(label);
    return *this;
}

std::string SimProperty::ListText() const {
    if (value_ < 0 || value_ >= static_cast<int32_t>(list_.size())) return {};
    return list_[static_cast<size_t>(value_)];
}

std::optional<SimValue> SimProperty::Attribute(int32_t id, bool countsAsRead) {
    switch (id) {
        case QLNX_ATTR_PROP_KEY:
            return SimValue::Text(key_);
        case QLNX_ATTR_PROP_LABEL:
            return SimValue::Text(label_);
        case QLNX_ATTR_PROP_TYPE:
            return SimValue::Int(QLNX_TYPE_INTEGER, type_);
        case QLNX_ATTR_PROP_ACCESS:
            return SimValue::Int(QLNX_TYPE_INTEGER, access_);
        case QLNX_ATTR_PROP_TIP:
            return SimValue::Text(tip_);
        default:
            break;
    }
    const bool ranged = type_ == QLNX_TYPE_INTEGER || type_ == QLNX_TYPE_RANGE2 || type_ == QLNX_TYPE_RANGE2B ||
                        type_ == QLNX_TYPE_ON_OFF || type_ == QLNX_TYPE_LIST;
    if (id == QLNX_ATTR_PROP_VALUE) {
        if (type_ == QLNX_TYPE_GROUP || type_ == QLNX_TYPE_NO_VALUE) return std::nullopt;
        if (countsAsRead && pending_ && readsLeft_ > 0 && --readsLeft_ == 0) {
            pending_ = false;
            value_ = pendingValue_;
            text_ = pendingText_;
        }
        if (type_ == QLNX_TYPE_TEXT) return SimValue::Text(text_);
        return SimValue::Int(type_, value_);
    }
    if (id == QLNX_ATTR_PROP_MINIMUM && ranged) return SimValue::Int(QLNX_TYPE_INTEGER, minimum_);
    if (id == QLNX_ATTR_PROP_MAXIMUM && ranged) return SimValue::Int(QLNX_TYPE_INTEGER, maximum_);
    if (id == QLNX_ATTR_PROP_MAX_LENGTH && type_ == QLNX_TYPE_TEXT) return SimValue::Int(QLNX_TYPE_INTEGER, maxLength_);
    if (type_ == QLNX_TYPE_LIST && id >= 0 && id < static_cast<int32_t>(list_.size()))
        return SimValue::Text(list_[static_cast<size_t>(id)]);
    return std::nullopt;
}

bool SimProperty::Accepts(int32_t value) const {
    switch (type_) {
        case QLNX_TYPE_ON_OFF:
            return value == 0 || value == 1;
        case QLNX_TYPE_LIST:
            return value >= 0 && value < static_cast<int32_t>(list_.size());
        default:
            return value >= minimum_ && value <= maximum_;
    }
}

QLNXStatus SimProperty::Write(int32_t type, int32_t count, const void* value) {
    if (!(access_ & QLNX_ACCESS_WRITABLE) || type_ == QLNX_TYPE_GROUP || type_ == QLNX_TYPE_NO_VALUE)
        return QLNX_INVALID_VALUE;
    const bool typeMatches = type == type_ || (type_ == QLNX_TYPE_RANGE2B && type == QLNX_TYPE_RANGE2);
    if (!typeMatches || count < 0 || (count > 0 && !value)) return QLNX_INVALID_VALUE;
    int32_t newValue = value_;
    std::string newText = text_;
    if (type_ == QLNX_TYPE_TEXT) {
        const char* chars = static_cast<const char*>(value);
        newText.assign(chars ? chars : "", chars ? strnlen(chars, static_cast<size_t>(count)) : 0);
        if (static_cast<int64_t>(newText.size()) > maxLength_) return QLNX_INVALID_VALUE;
    } else {
        if (count < 1) return QLNX_INVALID_VALUE;
        std::memcpy(&newValue, value, sizeof newValue);
        if (!Accepts(newValue)) return QLNX_INVALID_VALUE;
    }
    if (deferReads_ == 0) {
        value_ = newValue;
        text_ = newText;
        pending_ = false;
        return QLNX_OK;
    }
    pending_ = true;
    pendingValue_ = newValue;
    pendingText_ = newText;
    readsLeft_ = deferReads_ < 0 ? 0 : deferReads_;
    return QLNX_DEFERRED_APPLY;
}

bool SimProperty::SetFromCamera(const std::string& value) {
    if (type_ == QLNX_TYPE_GROUP || type_ == QLNX_TYPE_NO_VALUE) return false;
    if (type_ == QLNX_TYPE_TEXT) {
        text_ = value;
        return true;
    }
    if (type_ == QLNX_TYPE_LIST) {
        for (size_t i = 0; i < list_.size(); ++i) {
            if (list_[i] == value) {
                value_ = static_cast<int32_t>(i);
                return true;
            }
        }
    }
    char* end = nullptr;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || !Accepts(static_cast<int32_t>(parsed))) return false;
    value_ = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace qlnxsim
