#include "camera_sdk/fire/SdkFireDirectory.h"

#include <strings.h>
#include <cstring>

#include "platform/ByteOrder.h"

namespace TethrixSdk {

namespace SdkFireDirectory {

static_assert(sizeof(SdkFolderRecord) == kRecordBytes);

SdkFolderRecord Decode(const uint8_t* raw) {
    SdkFolderRecord record{};
    std::memcpy(record.name, raw, kNameBytes);
    record.time = Platform::LoadBig32(raw + 16);
    record.size = Platform::LoadBig32(raw + 20);
    record.flags = Platform::LoadBig32(raw + 24);
    record.extra = Platform::LoadBig32(raw + 28);
    return record;
}

std::string NameOf(const SdkFolderRecord& record) { return std::string(record.name, strnlen(record.name, kNameBytes)); }

std::string NameOf(const uint8_t* raw) {
    const char* name = reinterpret_cast<const char*>(raw);
    return std::string(name, strnlen(name, kNameBytes));
}

size_t RecordCount(const std::vector<uint8_t>& listing) { return listing.size() / kRecordBytes; }

long Find(const std::vector<uint8_t>& listing, const std::string& name) {
    if (name.empty() || name.size() > kNameBytes) return -1;
    for (size_t index = 0; index < RecordCount(listing); ++index) {
        const std::string candidate = NameOf(listing.data() + index * kRecordBytes);
        if (candidate.size() == name.size() && strncasecmp(candidate.c_str(), name.c_str(), name.size()) == 0) {
            return long(index);
        }
    }
    return -1;
}

std::vector<uint8_t> VisibleRecords(const std::vector<uint8_t>& listing) {
    std::vector<uint8_t> visible;
    visible.reserve(RecordCount(listing) * kRecordBytes);
    for (size_t index = 0; index < RecordCount(listing); ++index) {
        const uint8_t* raw = listing.data() + index * kRecordBytes;
        if ((Platform::LoadBig32(raw + 24) & kHiddenFlags) != 0) continue;
        visible.insert(visible.end(), raw, raw + kRecordBytes);
    }
    return visible;
}

}  // namespace SdkFireDirectory

}  // namespace TethrixSdk
