#include "tests/camera_core/support/SdkPropertyBlockBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace coretest {

namespace {

void CopyField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
}

void AppendText(std::vector<uint8_t>& block, const std::string& text) {
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
}

void AppendWord(std::vector<uint8_t>& block, uint32_t word) {
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    block.insert(block.end(), bytes, bytes + sizeof bytes);
}

}  // namespace

SdkPropertyRecord& SdkPropertyBlock::Record(const std::string& key) {
    for (SdkPropertyRecord& record : records) {
        if (std::strncmp(record.key, key.c_str(), sizeof record.key) == 0) return record;
    }
    throw std::out_of_range("no property record " + key);
}

void SdkPropertyBlock::SetTipTextOffset(const std::string& key, uint32_t offset) {
    const size_t entry = Record(key).tipOffset;
    if (entry == 0 || entry + 8 > block.size()) throw std::out_of_range("no tip entry for " + key);
    std::memcpy(block.data() + entry + 4, &offset, sizeof offset);
}

SdkPropertyRecord SdkPropertyBlockBuilder::MakeRecord(const std::string& key, int32_t typeCode, int32_t id,
                                                      uint8_t access, int32_t minimum, int32_t maximum,
                                                      const std::string& label) {
    SdkPropertyRecord record;
    std::memset(&record, 0, sizeof record);
    CopyField(record.key, sizeof record.key, key);
    CopyField(record.label, sizeof record.label, label.empty() ? key : label);
    record.id = id;
    record.type = typeCode;
    record.access = access;
    record.minimum = minimum;
    record.maximum = maximum;
    return record;
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Add(Entry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::OnOff(const std::string& key, int32_t id, uint8_t access) {
    return Add({MakeRecord(key, kCodeOnOff, id, access), {}, false, {}});
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Integer(const std::string& key, int32_t id, int32_t minimum,
                                                          int32_t maximum, uint8_t access) {
    return Add({MakeRecord(key, kCodeInteger, id, access, minimum, maximum), {}, false, {}});
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Range5(const std::string& key, int32_t id, int32_t minimum,
                                                         int32_t maximum, uint8_t access) {
    return Add({MakeRecord(key, kCodeRange5, id, access, minimum, maximum), {}, false, {}});
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Text(const std::string& key, int32_t id, int32_t room,
                                                       uint8_t access) {
    return Add({MakeRecord(key, kCodeText, id, access, room, 0), {}, false, {}});
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::List(const std::string& key, int32_t id,
                                                       std::vector<std::string> texts, uint8_t access) {
    const auto highest = static_cast<int32_t>(texts.size()) - 1;
    return Add({MakeRecord(key, kCodeList, id, access, highest, 0), std::move(texts), false, {}});
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Group(const std::string& key, int32_t id) {
    return Add({MakeRecord(key, kCodeGroup, id, kVisible), {}, false, {}});
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Label(const std::string& label) {
    SdkPropertyRecord& record = entries_.back().record;
    CopyField(record.label, sizeof record.label, label);
    return *this;
}

SdkPropertyBlockBuilder& SdkPropertyBlockBuilder::Tip(const std::string& tip) {
    entries_.back().hasTip = true;
    entries_.back().tip = tip;
    return *this;
}

SdkPropertyBlock SdkPropertyBlockBuilder::Build() const {
    SdkPropertyBlock built;
    const size_t recordBytes = (entries_.size() + 1) * sizeof(SdkPropertyRecord);
    built.block.resize(recordBytes, 0);
    for (const Entry& entry : entries_) {
        SdkPropertyRecord record = entry.record;
        if (entry.hasTip) {
            record.tipOffset = static_cast<uint16_t>(built.block.size());
            AppendWord(built.block, 0);
            AppendWord(built.block, static_cast<uint32_t>(built.block.size() + 4));
            AppendText(built.block, entry.tip);
        }
        if (record.type == kCodeList) {
            record.maximum = static_cast<int32_t>(built.block.size());
            for (const std::string& text : entry.texts) AppendText(built.block, text);
        }
        built.records.push_back(record);
    }
    // The records sit at the start of the block, as the SDK hands it out.
    for (size_t index = 0; index < built.records.size(); ++index) {
        std::memcpy(built.block.data() + index * sizeof(SdkPropertyRecord), &built.records[index],
                    sizeof(SdkPropertyRecord));
    }
    return built;
}

}  // namespace coretest
