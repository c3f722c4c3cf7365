#include "camera_core/TLXProperty.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FieldText.h"
#include "camera_core/SdkApi.h"

namespace TethrixCore {

namespace {
constexpr uint8_t kWritable = 0x01;
constexpr uint8_t kVisible = 0x02;
// A tip entry: a word of its own, then the offset of the tip text.
constexpr uint64_t kTipEntryBytes = 8;
constexpr uint64_t kTipTextOffsetAt = 4;

// The NUL-terminated text at `offset`, when the offset and the whole text, NUL included, lie
// inside the block.
bool TextInBlock(const uint8_t* block, uint32_t size, uint64_t offset, std::string& text) {
    if (block == nullptr || offset >= size) return false;
    const auto* start = reinterpret_cast<const char*>(block + offset);
    const size_t room = static_cast<size_t>(size - offset);
    const size_t length = strnlen(start, room);
    if (length == room) return false;
    text.assign(start, length);
    return true;
}

[[noreturn]] void BadBlock() { ThrowCoreError("TLXProperty::Create", kErrBadPropertyBlock); }

}  // namespace

TLXProperty::TLXProperty(const SdkPropertyRecord& record, const SdkSourceDescriptor& camera)
    : record_(record), camera_(camera) {
    type_ = PropertyTypeFromCode(record_.type);
}

std::string TLXProperty::GetKey() { return FieldText(record_.key, sizeof record_.key); }

std::string TLXProperty::GetLabel() { return FieldText(record_.label, sizeof record_.label); }

void TLXProperty::GetRange(int32_t& minimum, int32_t& maximum) {
    const bool ranged = type_ == kIntegerProperty;
    minimum = ranged ? record_.minimum : 0;
    maximum = ranged ? record_.maximum : 0;
}

void TLXProperty::GetRange5(int32_t& minimum, int32_t& maximum) {
    const bool ranged = type_ == kRange5Property;
    minimum = ranged ? record_.minimum : 0;
    maximum = ranged ? record_.maximum : 0;
}

int32_t TLXProperty::GetMaxLength() { return type_ == kTextProperty ? record_.minimum : 1; }

bool TLXProperty::IsReadOnly() { return (record_.access & kWritable) == 0; }

bool TLXProperty::IsVisible() { return (record_.access & kVisible) != 0; }

void TLXProperty::Create(uint32_t blockSize, const void* block) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (type_ == kListProperty) ReadListTexts(bytes, blockSize);
    ReadTip(bytes, blockSize);
}

void TLXProperty::ReadListTexts(const uint8_t* block, uint32_t size) {
    // Offsets are unsigned in the block; a negative one is far outside it.
    uint64_t offset = static_cast<uint32_t>(record_.maximum);
    for (int64_t entry = 0; entry <= int64_t{record_.minimum}; ++entry) {
        std::string text;
        if (!TextInBlock(block, size, offset, text)) BadBlock();
        offset += text.size() + 1;
        list_.push_back(std::move(text));
    }
}

void TLXProperty::ReadTip(const uint8_t* block, uint32_t size) {
    const uint64_t entry = record_.tipOffset;
    if (entry == 0) return;
    if (block == nullptr || entry + kTipEntryBytes > size) BadBlock();
    uint32_t textOffset = 0;
    std::memcpy(&textOffset, block + entry + kTipTextOffsetAt, sizeof textOffset);
    std::string tip;
    if (!TextInBlock(block, size, textOffset, tip)) BadBlock();
    tip_ = std::move(tip);
}

int32_t TLXProperty::TextRoom() {
    const int32_t room = GetMaxLength();
    return room >= 1 && room <= kMaxTextBytes ? room : 0;
}

bool TLXProperty::ReadValue() {
    switch (type_) {
        case kOnOffProperty: {
            uint8_t byte = 0;
            if (Sdk().DCGetProperty(&camera_, record_.id, 1, &byte) != 0) return false;
            boolValue_ = byte != 0;
            return true;
        }
        case kIntegerProperty:
        case kListProperty:
        case kRange5Property: {
            int32_t value = 0;
            if (Sdk().DCGetProperty(&camera_, record_.id, sizeof value, &value) != 0) return false;
            intValue_ = value;
            return true;
        }
        case kTextProperty: {
            const int32_t room = TextRoom();
            if (room == 0) return false;
            // One byte more than the SDK may fill, so the text always ends inside the buffer.
            std::vector<char> buffer(static_cast<size_t>(room) + 1, '\0');
            if (Sdk().DCGetProperty(&camera_, record_.id, static_cast<uint32_t>(room), buffer.data()) != 0)
                return false;
            textValue_.assign(buffer.data());
            return true;
        }
        default:
            return false;
    }
}

bool TLXProperty::WriteValue() {
    switch (type_) {
        case kOnOffProperty: {
            const uint8_t byte = boolValue_ ? 1 : 0;
            return Sdk().DCSetProperty(&camera_, record_.id, 1, &byte) == 0;
        }
        case kIntegerProperty:
        case kListProperty:
        case kRange5Property:
            return Sdk().DCSetProperty(&camera_, record_.id, sizeof intValue_, &intValue_) == 0;
        case kTextProperty: {
            const int32_t room = TextRoom();
            if (room == 0) return false;
            // Exactly the room: the text, then zeros (a text read back at full length has no NUL).
            std::vector<char> buffer(static_cast<size_t>(room), '\0');
            std::memcpy(buffer.data(), textValue_.data(), std::min(textValue_.size(), buffer.size()));
            return Sdk().DCSetProperty(&camera_, record_.id, static_cast<uint32_t>(room), buffer.data()) == 0;
        }
        default:
            return false;
    }
}

void TLXProperty::PrepareToSet() {
    if (!IsValid()) Refresh(0);
}

}  // namespace TethrixCore
