#pragma once
// The property list of an IEEE-1394 camera as the camera keeps it in its property file:
// an 8-byte header, 84-byte records (key, label, id, kind, extra-data offset, access word,
// two values) ended by a record whose id is 0, then the extra entries and their texts.
// The camera writes every multi-byte field big-endian; the list converts them to host
// order once, when it takes the file, so callers read the records in place.
//
// The file comes from the device: only whole records are taken, every key and label is
// terminated, and an extra entry is converted only when it lies wholly inside the file
// after the records (and only once, however many records point at it).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>

namespace TethrixSdk {

class SdkFirePropertyList {
public:
    static constexpr uint32_t kHeaderBytes = 8;
    static constexpr uint32_t kRecordBytes = 84;

    // Takes the file as read from the camera; false for an empty file.
    bool Take(std::vector<uint8_t> file);
    void Clear();

    bool IsHeld() const { return held_; }
    // The file's size, and the first record (null when the list holds none).
    uint32_t FileSize() const { return fileSize_; }
    SdkPropertyRecord* FirstRecord();
    size_t RecordCount() const { return recordCount_; }
    const SdkPropertyRecord* Record(size_t index) const;

    // The record of that id or that key (compared over the key's 32 bytes); null when none.
    const SdkPropertyRecord* FindById(int32_t id) const;
    const SdkPropertyRecord* FindByKey(const char* key) const;
    // The bytes held, for the memory count.
    size_t HeldBytes() const { return bytes_.size(); }

private:
    void ConvertRecord(uint8_t* record);
    void ConvertExtraEntry(uint16_t offset);

    std::vector<uint8_t> bytes_;  // the file, 8 bytes of slack, records in host order
    uint32_t fileSize_ = 0;
    size_t recordCount_ = 0;
    bool held_ = false;
};

}  // namespace TethrixSdk
