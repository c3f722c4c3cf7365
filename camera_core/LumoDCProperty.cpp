#include "camera_core/LumoDCProperty.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "camera_core/ReadTextAttribute.h"
#include "platform/Clock.h"

namespace TethrixCore {

LumoDCProperty::LumoDCProperty(QLNXRef ref, const OrxRef<PictavelCore::BBPlugIn>& plugin, std::string cameraName)
    : ref_(ref), plugin_(plugin), cameraName_(std::move(cameraName)) {
    int32_t code = 0;
    type_ = ReadInt(QLNX_ATTR_PROP_TYPE, code) == QLNX_OK ? PropertyTypeFromCode(code, true) : kUnknownProperty;
}

LumoDCProperty::~LumoDCProperty() {
    if (ref_ != 0 && plugin_ && plugin_->QLNXFreeRef != nullptr) plugin_->QLNXFreeRef(ref_);
}

QLNXStatus LumoDCProperty::ReadInt(int32_t id, int32_t& value) const {
    int32_t read = 0;
    int32_t count = 1;
    const QLNXStatus status = plugin_->QLNXGetAttributeValue(ref_, id, &count, &read);
    if (status != QLNX_OK) return status;
    if (count != 1) return QLNX_INVALID_VALUE;
    value = read;
    return QLNX_OK;
}

std::string LumoDCProperty::GetKey() {
    if (key_.empty()) {
        std::string key;
        if (ReadTextAttribute(*plugin_, ref_, QLNX_ATTR_PROP_KEY, key) == QLNX_OK) key_ = key;
    }
    return key_;
}

std::string LumoDCProperty::GetLabel() {
    std::string label;
    ReadTextAttribute(*plugin_, ref_, QLNX_ATTR_PROP_LABEL, label);
    return label;
}

void LumoDCProperty::GetRange(int32_t& minimum, int32_t& maximum) {
    minimum = 0;
    maximum = 0;
    if (type_ != kIntegerProperty) return;
    ReadInt(QLNX_ATTR_PROP_MINIMUM, minimum);
    ReadInt(QLNX_ATTR_PROP_MAXIMUM, maximum);
}

void LumoDCProperty::GetRange5(int32_t& minimum, int32_t& maximum) {
    minimum = 0;
    maximum = 0;
    if (type_ != kRange5Property) return;
    ReadInt(QLNX_ATTR_PROP_MINIMUM, minimum);
    ReadInt(QLNX_ATTR_PROP_MAXIMUM, maximum);
}

int32_t LumoDCProperty::GetMaxLength() {
    constexpr int32_t kUnknownLength = 255;
    if (type_ != kTextProperty) return kUnknownLength;
    int32_t length = 0;
    if (ReadInt(QLNX_ATTR_PROP_MAX_LENGTH, length) != QLNX_OK) return kUnknownLength;
    if (length < 0 || length > kMaxTextAttribute) return kUnknownLength;
    return length;
}

bool LumoDCProperty::ReadAccess(int32_t& bits) const {
    int32_t type = 0;
    int32_t length = 0;
    if (plugin_->QLNXGetAttributeInfo(ref_, QLNX_ATTR_PROP_ACCESS, &type, &length) != QLNX_OK || length == 0) {
        return false;
    }
    return ReadInt(QLNX_ATTR_PROP_ACCESS, bits) == QLNX_OK;
}

bool LumoDCProperty::IsReadOnly() {
    int32_t bits = 0;
    if (!ReadAccess(bits)) return false;
    return (bits & QLNX_ACCESS_WRITABLE) == 0;
}

bool LumoDCProperty::IsVisible() {
    int32_t bits = 0;
    if (!ReadAccess(bits)) return false;
    return (bits & QLNX_ACCESS_SECOND) != 0;
}

QLNXStatus LumoDCProperty::Create() {
    if (const QLNXStatus status = ReadTextAttribute(*plugin_, ref_, QLNX_ATTR_PROP_TIP, tip_)) return status;
    if (type_ != kListProperty) return QLNX_OK;
    int32_t highest = 0;
    if (const QLNXStatus status = ReadInt(QLNX_ATTR_PROP_MAXIMUM, highest)) return status;
    if (highest >= kMaxListTexts) return QLNX_INVALID_VALUE;
    list_.clear();
    for (int32_t index = 0; index <= highest; ++index) {
        std::string text;
        if (const QLNXStatus status = ReadListText(*plugin_, ref_, index, text)) return status;
        list_.push_back(std::move(text));
    }
    return QLNX_OK;
}

bool LumoDCProperty::Refresh(int32_t force) {
    if (verifying_) return ReadFromCamera();
    return Property::Refresh(force);
}

void LumoDCProperty::PrepareToSet() {
    if (!IsValid()) Refresh(0);
}

bool LumoDCProperty::ReadValue() {
    QLNXStatus status = QLNX_OK;
    switch (type_) {
        case kOnOffProperty: {
            int32_t word = 0;
            status = ReadInt(QLNX_ATTR_PROP_VALUE, word);
            if (status == QLNX_OK) boolValue_ = word != 0;
            break;
        }
        case kIntegerProperty:
        case kListProperty:
        case kRange5Property:
            status = ReadInt(QLNX_ATTR_PROP_VALUE, intValue_);
            break;
        case kTextProperty: {
            const int32_t room = GetMaxLength();
            std::vector<char> buffer(static_cast<size_t>(room) + 1, '\0');
            int32_t count = room;
            status = plugin_->QLNXGetAttributeValue(ref_, QLNX_ATTR_PROP_VALUE, &count, buffer.data());
            if (status == QLNX_OK) {
                textValue_.assign(buffer.data(),
                                  strnlen(buffer.data(), static_cast<size_t>(std::clamp(count, 0, room))));
            }
            break;
        }
        default:
            return false;
    }
    if (status != QLNX_OK) return false;
    applyFailed_ = false;
    return true;
}

bool LumoDCProperty::WriteValue() {
    QLNXStatus status = Write();
    if (status == QLNX_DEFERRED_APPLY) status = VerifyDeferred();
    return status == QLNX_OK;
}

QLNXStatus LumoDCProperty::Write() {
    switch (type_) {
        case kOnOffProperty: {
            const int32_t word = boolValue_ ? 1 : 0;
            return plugin_->QLNXSetAttributeValue(ref_, QLNX_ATTR_PROP_VALUE, QLNX_TYPE_ON_OFF, 1, &word);
        }
        case kIntegerProperty:
            return plugin_->QLNXSetAttributeValue(ref_, QLNX_ATTR_PROP_VALUE, QLNX_TYPE_INTEGER, 1, &intValue_);
        case kListProperty:
            return plugin_->QLNXSetAttributeValue(ref_, QLNX_ATTR_PROP_VALUE, QLNX_TYPE_LIST, 1, &intValue_);
        case kRange5Property:
            return plugin_->QLNXSetAttributeValue(ref_, QLNX_ATTR_PROP_VALUE, QLNX_TYPE_RANGE2, 1, &intValue_);
        case kTextProperty:
            return plugin_->QLNXSetAttributeValue(ref_, QLNX_ATTR_PROP_VALUE, QLNX_TYPE_TEXT,
                                                  static_cast<int32_t>(textValue_.size()), textValue_.c_str());
        default:
            return QLNX_OK;
    }
}

QLNXStatus LumoDCProperty::VerifyDeferred() {
    const bool writtenBool = boolValue_;
    const int32_t writtenInt = intValue_;
    const std::string writtenText = textValue_;
    verifying_ = true;
    ReadBack answer = ReadBack::kDiffers;
    try {
        for (int32_t read = 0; read < kVerifyReads && answer == ReadBack::kDiffers; ++read) {
            Platform::SleepMs(kVerifyPauseMs);
            answer = ReadBackValue(writtenBool, writtenInt, writtenText);
        }
    } catch (...) {
        verifying_ = false;
        throw;
    }
    verifying_ = false;
    return answer == ReadBack::kEquals ? QLNX_OK : QLNX_DEFERRED_APPLY;
}

LumoDCProperty::ReadBack LumoDCProperty::ReadBackValue(bool writtenBool, int32_t writtenInt,
                                                       const std::string& writtenText) {
    bool read = false;
    bool equals = false;
    switch (type_) {
        case kOnOffProperty: {
            bool value = false;
            read = GetBoolValue(value);
            equals = value == writtenBool;
            break;
        }
        case kIntegerProperty: {
            int32_t value = 0;
            read = GetIntValue(value);
            equals = value == writtenInt;
            break;
        }
        case kListProperty: {
            int32_t value = 0;
            read = GetListIndex(value);
            equals = value == writtenInt;
            break;
        }
        case kRange5Property: {
            int32_t value = 0;
            read = GetRange5Value(value);
            equals = value == writtenInt;
            break;
        }
        case kTextProperty: {
            std::string value;
            read = GetStringValue(value);
            equals = value == writtenText;
            break;
        }
        default:
            break;
    }
    if (!read) return ReadBack::kFailed;
    return equals ? ReadBack::kEquals : ReadBack::kDiffers;
}

}  // namespace TethrixCore
