// Decoding of private tags from their raw bytes. Every offset and count is checked against
// the tag's own length before use.
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/colour/TagTypes.h"
#include "platform/colour/Tcms.h"
#include "platform/colour/TcmsProfile.h"

namespace Platform::cms {
namespace {

using namespace tag_type;

std::string TextUpToNul(const uint8_t* bytes, uint64_t length) {
    const void* nul = std::memchr(bytes, 0, length);
    uint64_t n = nul ? uint64_t(static_cast<const uint8_t*>(nul) - bytes) : length;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

int32_t DecodeDescription(const uint8_t* bytes, uint64_t length, std::string* text) {
    if (length < 12) return kTcmsTagTypeUnsupported;
    uint64_t count = Platform::LoadBig32(bytes + 8);
    if (count > length - 12) return kTcmsTagTypeUnsupported;
    *text = TextUpToNul(bytes + 12, count);
    return kTcmsOk;
}

// The first record's UTF-16BE text, with anything outside ASCII as '?'.
int32_t DecodeMultiLocalized(const uint8_t* bytes, uint64_t length, std::string* text) {
    if (length < 16) return kTcmsTagTypeUnsupported;
    uint64_t records = Platform::LoadBig32(bytes + 8);
    uint64_t recordSize = Platform::LoadBig32(bytes + 12);
    text->clear();
    if (records == 0) return kTcmsOk;
    if (recordSize < 12 || 16 + recordSize > length) return kTcmsTagTypeUnsupported;
    uint64_t size = Platform::LoadBig32(bytes + 16 + 4);
    uint64_t offset = Platform::LoadBig32(bytes + 16 + 8);
    if (offset > length || size > length - offset) return kTcmsTagTypeUnsupported;
    for (uint64_t i = 0; i + 1 < size; i += 2) {
        const uint16_t unit = Platform::LoadBig16(bytes + offset + i);
        if (unit == 0) break;
        text->push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return kTcmsOk;
}

}  // namespace

int32_t DecodeRawTag(const uint8_t* bytes, uint64_t length, DecodedTag* out) {
    if (!bytes || length < 8) return kTcmsTagTypeUnsupported;
    out->type = Platform::LoadBig32(bytes);
    out->isText = false;
    out->text.clear();
    out->number = 0;
    switch (out->type) {
        case kText:
            out->isText = true;
            out->text = TextUpToNul(bytes + 8, length - 8);
            return kTcmsOk;
        case kTextDescription:
            out->isText = true;
            return DecodeDescription(bytes, length, &out->text);
        case kMultiLocalized:
            out->isText = true;
            return DecodeMultiLocalized(bytes, length, &out->text);
        case kUInt32Array:
            if (length < 12) return kTcmsTagTypeUnsupported;
            out->number = Platform::LoadBig32(bytes + 8);
            return kTcmsOk;
        case kUInt16Array:
            if (length < 10) return kTcmsTagTypeUnsupported;
            out->number = Platform::LoadBig16(bytes + 8);
            return kTcmsOk;
        case kUInt8Array:
            if (length < 9) return kTcmsTagTypeUnsupported;
            out->number = bytes[8];
            return kTcmsOk;
        default:
            return kTcmsTagTypeUnsupported;
    }
}

}  // namespace Platform::cms
