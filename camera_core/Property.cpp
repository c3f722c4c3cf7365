#include "camera_core/Property.h"

namespace TethrixCore {

namespace {

bool HoldsValue(PropertyType type) {
    switch (type) {
        case kOnOffProperty:
        case kIntegerProperty:
        case kTextProperty:
        case kListProperty:
        case kRange5Property:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Property::Refresh(int32_t force) {
    if (modified_) {
        if (force == 0) return true;
        if (force == 1) modified_ = false;
    }
    return ReadFromCamera();
}

bool Property::ReadFromCamera() {
    if (!HoldsValue(type_)) return false;
    if (!ReadValue()) return false;
    valid_ = true;
    return true;
}

bool Property::Apply() {
    if (!valid_ || IsReadOnly()) return false;
    if (!HoldsValue(type_)) {
        modified_ = false;
        applyFailed_ = false;
        return true;
    }
    if (!WriteValue()) {
        applyFailed_ = true;
        return false;
    }
    modified_ = false;
    applyFailed_ = false;
    return true;
}

bool Property::GetListValues(std::vector<std::string>& values) const {
    if (type_ != kListProperty) {
        values.clear();
        return false;
    }
    values = list_;
    return true;
}

bool Property::GetListValue(int32_t index, std::string& value) const {
    if (type_ != kListProperty || index < 0 || index >= GetListCount()) {
        value.clear();
        return false;
    }
    value = list_[static_cast<size_t>(index)];
    return true;
}

bool Property::GetBoolValue(bool& value) {
    if (type_ != kOnOffProperty) return false;
    const bool read = Refresh(0);
    value = boolValue_;
    return read;
}

bool Property::GetIntValue(int32_t& value) {
    if (type_ != kIntegerProperty) return false;
    const bool read = Refresh(0);
    value = intValue_;
    return read;
}

bool Property::GetRange5Value(int32_t& value) {
    if (type_ != kRange5Property) return false;
    const bool read = Refresh(0);
    value = intValue_;
    return read;
}

bool Property::GetListIndex(int32_t& value) {
    if (type_ != kListProperty) return false;
    const bool read = Refresh(0);
    value = intValue_;
    return read;
}

bool Property::GetStringValue(std::string& value) {
    if (type_ != kTextProperty) return false;
    const bool read = Refresh(0);
    value = textValue_;
    return read;
}

bool Property::CanSet(PropertyType type) {
    if (type_ != type) return false;
    PrepareToSet();
    return !IsReadOnly();
}

template <class T>
bool Property::Store(T& field, const T& value) {
    if (field != value) {
        field = value;
        modified_ = true;
    }
    return true;
}

bool Property::SetBoolValue(bool value) {
    if (!CanSet(kOnOffProperty)) return false;
    return Store(boolValue_, value);
}

bool Property::SetIntValue(int32_t value) {
    if (!CanSet(kIntegerProperty)) return false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    GetRange(minimum, maximum);
    if (value < minimum || value > maximum) return false;
    return Store(intValue_, value);
}

bool Property::SetRange5Value(int32_t value) {
    if (!CanSet(kRange5Property)) return false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    GetRange5(minimum, maximum);
    if (value < minimum || value > maximum) return false;
    return Store(intValue_, value);
}

bool Property::SetListIndex(int32_t index) {
    if (!CanSet(kListProperty)) return false;
    if (index < 0 || index >= GetListCount()) return false;
    return Store(intValue_, index);
}

bool Property::SetStringValue(std::string value) {
    if (!CanSet(kTextProperty)) return false;
    if (static_cast<int64_t>(value.size()) > AcceptedTextLength()) return false;
    return Store(textValue_, value);
}

}  // namespace TethrixCore
