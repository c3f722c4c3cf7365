#include "camera_sdk/fire/SdkFirePropertyList.h"

#include <cstring>
#include <set>

#include "platform/ByteOrder.h"
#include "sdk_base/io/SdkUtilities.h"

namespace TethrixSdk {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kLabelAt = 32;
constexpr size_t kIdAt = 64;
constexpr size_t kKindAt = 68;
constexpr size_t kExtraAt = 72;
constexpr size_t kAccessAt = 74;
constexpr size_t kFirstAt = 76;
constexpr size_t kSecondAt = 80;
constexpr size_t kExtraEntryBytes = 8;

}  // namespace

static_assert(sizeof(SdkPropertyRecord) == SdkFirePropertyList::kRecordBytes);

bool SdkFirePropertyList::Take(std::vector<uint8_t> file) {
    Clear();
    if (file.empty()) return false;
    fileSize_ = uint32_t(file.size());
    bytes_ = std::move(file);
    // The caller may read the reported size from the first record on: keep it inside.
    bytes_.resize(bytes_.size() + kHeaderBytes, 0);
    const size_t available = fileSize_ > kHeaderBytes ? (fileSize_ - kHeaderBytes) / kRecordBytes : 0;
    std::set<uint16_t> extras;
    for (size_t index = 0; index < available; ++index) {
        uint8_t* record = bytes_.data() + kHeaderBytes + index * kRecordBytes;
        if (Platform::LoadBig32(record + kIdAt) == 0) break;
        const uint16_t extra = Platform::LoadBig16(record + kExtraAt);
        ConvertRecord(record);
        if (extra != 0) extras.insert(extra);
        ++recordCount_;
    }
    // Each entry once, however many records share it; one that points into the records
    // themselves is none (converting it would change a record).
    const uint64_t recordsEnd = recordCount_ * uint64_t(kRecordBytes);
    for (const uint16_t extra : extras) {
        if (extra >= recordsEnd) ConvertExtraEntry(extra);
    }
    held_ = true;
    return true;
}

void SdkFirePropertyList::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    fileSize_ = 0;
    recordCount_ = 0;
    held_ = false;
}

void SdkFirePropertyList::ConvertRecord(uint8_t* record) {
    record[kKeyBytes - 1] = 0;
    record[kLabelAt + kKeyBytes - 1] = 0;
    BigEndian32InPlace(record + kIdAt);
    BigEndian32InPlace(record + kKindAt);
    BigEndian16InPlace(record + kExtraAt);
    BigEndian16InPlace(record + kAccessAt);
    BigEndian32InPlace(record + kFirstAt);
    BigEndian32InPlace(record + kSecondAt);
}

void SdkFirePropertyList::ConvertExtraEntry(uint16_t offset) {
    // Offsets count from the first record; the entry must end inside the file.
    const uint64_t start = uint64_t(kHeaderBytes) + offset;
    if (start + kExtraEntryBytes > fileSize_) return;
    BigEndian32InPlace(bytes_.data() + start);
    BigEndian32InPlace(bytes_.data() + start + 4);
}

SdkPropertyRecord* SdkFirePropertyList::FirstRecord() {
    if (recordCount_ == 0) return nullptr;
    return reinterpret_cast<SdkPropertyRecord*>(bytes_.data() + kHeaderBytes);
}

const SdkPropertyRecord* SdkFirePropertyList::Record(size_t index) const {
    if (index >= recordCount_) return nullptr;
    return reinterpret_cast<const SdkPropertyRecord*>(bytes_.data() + kHeaderBytes + index * kRecordBytes);
}

const SdkPropertyRecord* SdkFirePropertyList::FindById(int32_t id) const {
    for (size_t index = 0; index < recordCount_; ++index) {
        const SdkPropertyRecord* record = Record(index);
        if (record->id == id) return record;
    }
    return nullptr;
}

const SdkPropertyRecord* SdkFirePropertyList::FindByKey(const char* key) const {
    if (key == nullptr) return nullptr;
    for (size_t index = 0; index < recordCount_; ++index) {
        const SdkPropertyRecord* record = Record(index);
        if (std::strncmp(record->key, key, kKeyBytes) == 0) return record;
    }
    return nullptr;
}

}  // namespace TethrixSdk
