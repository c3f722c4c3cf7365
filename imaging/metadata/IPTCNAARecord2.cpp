#include "imaging/metadata/IPTCNAARecord2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "platform/ByteOrder.h"

namespace PictavelCore {

namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr uint8_t kApplicationRecord = 2;
constexpr size_t kHeaderSize = 5;

struct DataSetRow {
    uint8_t number;
    uint16_t maxLength;
    bool compared;
    bool repeatable;
};

constexpr std::array<DataSetRow, IPTCNAARecord2::kTableSize> kTable = {{
    {0, 2, false, false},      {5, 64, true, false},     {7, 64, false, false},    {8, 2, false, false},
    {10, 1, true, false},      {15, 3, true, false},     {20, 32, true, true},     {22, 32, false, false},
    {25, 64, true, true},      {30, 8, false, false},    {35, 11, false, false},   {37, 8, false, false},
    {38, 11, false, false},    {40, 256, true, false},   {42, 2, false, false},    {45, 10, false, false},
    {47, 8, false, false},     {50, 8, false, false},    {55, 8, true, false},     {60, 11, false, false},
    {62, 8, false, false},     {63, 11, false, false},   {65, 32, false, false},   {70, 10, false, false},
    {75, 1, false, false},     {80, 32, true, false},    {85, 32, true, false},    {90, 32, true, false},
    {92, 32, false, false},    {95, 32, true, false},    {100, 3, false, false},   {101, 64, true, false},
    {103, 32, true, false},    {105, 256, true, false},  {110, 32, true, false},   {115, 32, true, false},
    {116, 128, true, false},   {118, 128, false, false}, {120, 2000, true, false}, {122, 32, true, false},
    {125, 7360, false, false}, {130, 2, false, false},   {131, 1, false, false},   {135, 3, false, false},
    {150, 2, false, false},    {151, 6, false, false},   {152, 2, false, false},   {153, 6, false, false},
    {154, 64, false, false},
}};

bool InTable(int32_t index) { return index >= 0 && index < IPTCNAARecord2::kTableSize; }

// What IsEqual compares of one table row.
struct Slot {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t count = 0;
    std::set<std::string> texts;
};

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

std::string TrimmedText(const uint8_t* data, uint32_t length) {
    uint32_t begin = 0;
    while (length > 2 && IsBlank(data[begin])) {
        ++begin;
        --length;
    }
    while (length > 2 && IsBlank(data[begin + length - 1])) --length;
    return std::string(reinterpret_cast<const char*>(data + begin), length);
}

void AddToSlot(Slot& slot, const DataSetRow& row, const uint8_t* data, uint32_t length) {
    if (row.repeatable) {
        ++slot.count;
        slot.texts.insert(TrimmedText(data, length));
        return;
    }
    while (length > 2 && data[length - 1] == 0) --length;
    slot.data = data;
    slot.length = length;
}

bool SlotsEqual(const Slot& a, const Slot& b, const DataSetRow& row) {
    if (row.repeatable) return a.count == b.count && a.texts == b.texts;
    return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
}

}  // namespace

int32_t IPTCNAARecord2::DataSetNumber(int32_t index) { return InTable(index) ? kTable[size_t(index)].number : -1; }

uint32_t IPTCNAARecord2::MaxLength(int32_t index) { return InTable(index) ? kTable[size_t(index)].maxLength : 0; }

int32_t IPTCNAARecord2::IndexOf(uint8_t dataSetNumber) {
    for (int32_t i = 0; i < kTableSize; ++i) {
        if (kTable[size_t(i)].number == dataSetNumber) return i;
    }
    return kNotInTable;
}

IPTCNAARecord2::IPTCNAARecord2() : buffer_(kInitialCapacity, 0) {}

IPTCNAARecord2::IPTCNAARecord2(const IPTCNAARecord2& other) = default;

IPTCNAARecord2& IPTCNAARecord2::operator=(const IPTCNAARecord2& other) {
    if (this != &other) Assign(other);
    return *this;
}

IPTCNAARecord2::~IPTCNAARecord2() = default;

void IPTCNAARecord2::Assign(const IPTCNAARecord2& other) {
    if (this == &other) return;
    if (!CopyIn(other.buffer_.data(), other.buffer_.size())) return;
    readCursor_ = other.readCursor_;
    writeEnd_ = other.writeEnd_;
}

void IPTCNAARecord2::Init() {
    if (buffer_.size() <= 7 && !Reserve(kInitialCapacity)) return;
    std::fill(buffer_.begin(), buffer_.end(), uint8_t(0));
    static constexpr uint8_t kVersionDataSet[] = {kTagMarker, kApplicationRecord, 0, 0, 2, 0, 3};
    std::memcpy(buffer_.data(), kVersionDataSet, sizeof kVersionDataSet);
    readCursor_ = 0;
    writeEnd_ = sizeof kVersionDataSet;
}

bool IPTCNAARecord2::Validate() {
    const size_t end = buffer_.size();
    if (end == 0) return false;
    size_t pos = 0;
    while (pos < end && buffer_[pos] == kTagMarker) {
        if (end - pos < kHeaderSize) return false;
        if (buffer_[pos + 1] != kApplicationRecord) return false;
        const uint32_t length = Platform::LoadBig16(&buffer_[pos + 3]);
        if (length > MaxLength(IndexOf(buffer_[pos + 2]))) return false;
        pos += kHeaderSize + length;
    }
    if (pos >= end) return false;
    writeEnd_ = pos;
    return true;
}

// The buffer keeps at least one zero byte after the last dataset, so that Validate accepts it.
bool IPTCNAARecord2::AddDataSet(int32_t index, const void* data, uint32_t length) {
    if (!InTable(index) || !data || length > MaxLength(index)) return false;
    const size_t needed = writeEnd_ + kHeaderSize + length + 1;
    if (needed > buffer_.size()) {
        if (needed > kMaxCapacity) return false;
        if (!Reserve(std::min(std::max(buffer_.size() * 2, needed), kMaxCapacity))) return false;
    }
    uint8_t* out = buffer_.data() + writeEnd_;
    out[0] = kTagMarker;
    out[1] = kApplicationRecord;
    out[2] = kTable[size_t(index)].number;
    Platform::StoreBig16(out + 3, static_cast<uint16_t>(length));
    if (length) std::memcpy(out + kHeaderSize, data, length);
    writeEnd_ += kHeaderSize + length;
    return true;
}

bool IPTCNAARecord2::GetFirstDataSet(int32_t& index, const uint8_t*& data, uint32_t& length) {
    if (buffer_.empty()) return false;
    readCursor_ = 0;
    return GetNextDataSet(index, data, length);
}

bool IPTCNAARecord2::GetNextDataSet(int32_t& index, const uint8_t*& data, uint32_t& length) {
    return NextDataSetFrom(readCursor_, index, data, length);
}

// A dataset whose header or data runs past the end of the buffer ends the walk.
bool IPTCNAARecord2::NextDataSetFrom(size_t& cursor, int32_t& index, const uint8_t*& data, uint32_t& length) const {
    const size_t end = buffer_.size();
    while (cursor < end && buffer_[cursor] != kTagMarker) ++cursor;
    if (end - cursor < kHeaderSize) {
        cursor = end;
        return false;
    }
    if (buffer_[cursor + 1] != kApplicationRecord) {
        cursor += 2;
        return false;
    }
    const uint32_t dataLength = Platform::LoadBig16(&buffer_[cursor + 3]);
    if (end - cursor - kHeaderSize < dataLength) {
        cursor = end;
        return false;
    }
    index = IndexOf(buffer_[cursor + 2]);
    data = buffer_.data() + cursor + kHeaderSize;
    length = dataLength;
    cursor += kHeaderSize + dataLength;
    return true;
}

bool IPTCNAARecord2::GetBlock(const uint8_t*& data, uint16_t& length) const {
    if (buffer_.empty()) return false;
    data = buffer_.data();
    length = static_cast<uint16_t>(buffer_.size());
    return true;
}

bool IPTCNAARecord2::SetBlock(const void* data, uint16_t length) {
    if (!data || length == 0 || length > kMaxCapacity - 1) return false;
    if (!CopyIn(static_cast<const uint8_t*>(data), length)) {
        // As when the heap refuses: no buffer and no cursors, rather than a half-copied block.
        buffer_ = std::vector<uint8_t>();
        readCursor_ = writeEnd_ = 0;
        return false;
    }
    readCursor_ = 0;
    return Validate();
}

// Grows to exactly `capacity` zero-filled bytes, keeping the contents and the cursors.
bool IPTCNAARecord2::Reserve(size_t capacity) {
    try {
        buffer_.resize(capacity, 0);
        return true;
    } catch (...) {  // the heap refused
        return false;
    }
}

// The bytes, zero-padded: in the held buffer when it is large enough, else in a new one with
// one byte to spare (never more than the maximum capacity).
bool IPTCNAARecord2::CopyIn(const uint8_t* data, size_t length) {
    if (buffer_.size() < length) {
        std::vector<uint8_t> larger;
        try {
            larger.assign(std::min(length + 1, kMaxCapacity), 0);
        } catch (...) {
            return false;
        }
        buffer_.swap(larger);
    } else {
        std::fill(buffer_.begin(), buffer_.end(), uint8_t(0));
    }
    if (length) std::memcpy(buffer_.data(), data, length);
    return true;
}

bool IPTCNAARecord2::IsEqual(const IPTCNAARecord2& other) const {
    std::array<Slot, kTableSize> mine;
    std::array<Slot, kTableSize> theirs;
    try {
        for (auto [record, slots] : {std::pair{this, &mine}, std::pair{&other, &theirs}}) {
            size_t cursor = 0;
            int32_t index = 0;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            while (record->NextDataSetFrom(cursor, index, data, length)) {
                if (index == kRecordVersion || index == kNotInTable) continue;
                AddToSlot((*slots)[size_t(index)], kTable[size_t(index)], data, length);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < kTable.size(); ++i) {
        if (kTable[i].compared && !SlotsEqual(mine[i], theirs[i], kTable[i])) return false;
    }
    return true;
}

}  // namespace PictavelCore
