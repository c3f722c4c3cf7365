#pragma once
// Builds what the SDK hands out for a camera's properties: the 84-byte records and the
// property-list block, laid out as the SDK lays it out (the records, a record with id 0, then
// each property's tip entry, tip text and list texts). The built records and block can then
// be spoilt field by field to make the malformed cases.
#include <cstdint>
#include <string>
#include <vector>

#include <tethrix_sdk.h>

namespace coretest {

// Access bits of a property record.
inline constexpr uint8_t kWritable = 0x01;
inline constexpr uint8_t kVisible = 0x02;
inline constexpr uint8_t kWritableVisible = kWritable | kVisible;

// The SDK's type codes of the records (one above the core's property types).
enum SdkTypeCode : int32_t {
    kCodeOnOff = 1,
    kCodeInteger = 2,
    kCodeText = 3,
    kCodeList = 4,
    kCodeNoValue = 5,
    kCodeRange5 = 6,
    kCodeGroup = 7,
};

struct SdkPropertyBlock {
    std::vector<SdkPropertyRecord> records;
    std::vector<uint8_t> block;

    // The record of `key` (the first whose key field starts with it).
    SdkPropertyRecord& Record(const std::string& key);
    // The tip-text offset stored in the tip entry of `key`'s record.
    void SetTipTextOffset(const std::string& key, uint32_t offset);
    uint32_t Size() const { return static_cast<uint32_t>(block.size()); }
};

class SdkPropertyBlockBuilder {
public:
    // A record on its own, its key and label cut to their 32 bytes (a 32-byte text keeps no NUL).
    static SdkPropertyRecord MakeRecord(const std::string& key, int32_t typeCode, int32_t id,
                                        uint8_t access = kWritableVisible, int32_t minimum = 0, int32_t maximum = 0,
                                        const std::string& label = std::string());

    SdkPropertyBlockBuilder& OnOff(const std::string& key, int32_t id, uint8_t access = kWritableVisible);
    SdkPropertyBlockBuilder& Integer(const std::string& key, int32_t id, int32_t minimum, int32_t maximum,
                                     uint8_t access = kWritableVisible);
    SdkPropertyBlockBuilder& Range5(const std::string& key, int32_t id, int32_t minimum, int32_t maximum,
                                    uint8_t access = kWritableVisible);
    // `room`: the longest value with its NUL.
    SdkPropertyBlockBuilder& Text(const std::string& key, int32_t id, int32_t room, uint8_t access = kWritableVisible);
    SdkPropertyBlockBuilder& List(const std::string& key, int32_t id, std::vector<std::string> texts,
                                  uint8_t access = kWritableVisible);
    SdkPropertyBlockBuilder& Group(const std::string& key, int32_t id);
    // The label and the tip of the property added last.
    SdkPropertyBlockBuilder& Label(const std::string& label);
    SdkPropertyBlockBuilder& Tip(const std::string& tip);

    SdkPropertyBlock Build() const;

private:
    struct Entry {
        SdkPropertyRecord record;
        std::vector<std::string> texts;
        bool hasTip = false;
        std::string tip;
    };
    SdkPropertyBlockBuilder& Add(Entry entry);

    std::vector<Entry> entries_;
};

}  // namespace coretest
