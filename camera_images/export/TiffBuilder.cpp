#include "camera_images/export/TiffBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "imaging/PTErrorCodes.h"
#include "imaging/metadata/TiffTypeSize.h"
#include "platform/ByteOrder.h"

namespace PictavelCore {

static_assert(std::endian::native == std::endian::little, "the builder swaps from a little-endian host");

namespace {

constexpr uint64_t kMaxFileOffset = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kMaxDateBytes = 20;

using Platform::LoadNative16;
using Platform::LoadNative32;
using Platform::StoreBig16;
using Platform::StoreBig32;

bool IsDateTag(uint16_t tag) { return tag == 306 || tag == 36867 || tag == 36868; }

uint64_t AlignDown16(uint64_t v) { return v & ~uint64_t(15); }

// trunc(x * 100) as the numerator of a rational over 100, held in the numerator's range.
uint32_t Hundredths(double x, bool isSigned) {
    const double scaled = std::trunc(x * 100.0);
    if (std::isnan(scaled)) return 0;
    if (isSigned) {
        const double clamped = std::clamp(scaled, double(std::numeric_limits<int32_t>::min()),
                                          double(std::numeric_limits<int32_t>::max()));
        return static_cast<uint32_t>(static_cast<int32_t>(clamped));
    }
    return static_cast<uint32_t>(std::clamp(scaled, 0.0, double(std::numeric_limits<uint32_t>::max())));
}

}  // namespace

TiffBuilder::TiffBuilder(int32_t mode) : mode_(mode) {}

TiffBuilder::~TiffBuilder() { TiffBuilder::Free(); }

void TiffBuilder::Free() {
    ClearEntries();
    BlockOMemory::Free();
}

int32_t TiffBuilder::AddIFD(int32_t index) {
    if (index < 0 || index >= kIfdSlots) throw kPTShortTransfer;
    ++ifdCount_;
    currentIfd_ = index;
    if (!valueArea_) valueArea_ = std::make_unique<std::vector<uint8_t>>();
    Ifd& ifd = ifds_[size_t(index)];
    ifd.entries = std::make_unique<std::vector<Entry>>();
    ifd.entryCount = 0;
    ifd.sortKey = index;
    return index;
}

void TiffBuilder::SetNextIFD(int32_t index) {
    if (currentIfd_ < 0) return;
    ifds_[size_t(currentIfd_)].next = index;
}

uint32_t TiffBuilder::AppendValue(const uint8_t* bytes, uint64_t size) {
    const uint64_t padded = size + (size & 1);
    if (uint64_t(valueAreaLength_) + padded > kMaxFileOffset / 2) throw kPTShortTransfer;
    const uint32_t offset = valueAreaLength_;
    valueArea_->insert(valueArea_->end(), bytes, bytes + size);
    if (size & 1) valueArea_->push_back(0);
    valueAreaLength_ = static_cast<uint32_t>(valueArea_->size());
    return offset;
}

// FLOAT and DOUBLE items become (trunc(x * 100), 100): SRATIONAL when a value is below 0 (or
// not a number), else RATIONAL.
uint32_t TiffBuilder::AppendRationals(uint16_t& type, uint32_t count, const void* data) {
    std::vector<double> values(count);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        if (type == kTiffFloat) {
            float f;
            std::memcpy(&f, bytes + size_t(i) * sizeof(float), sizeof(float));
            values[i] = f;
        } else {
            std::memcpy(&values[i], bytes + size_t(i) * sizeof(double), sizeof(double));
        }
    }
    const bool isSigned = std::any_of(values.begin(), values.end(), [](double x) { return !(x >= 0.0); });
    type = isSigned ? kTiffSRational : kTiffRational;
    std::vector<uint32_t> pairs;
    pairs.reserve(size_t(count) * 2);
    for (double x : values) {
        pairs.push_back(Hundredths(x, isSigned));
        pairs.push_back(100);
    }
    return AppendValue(reinterpret_cast<const uint8_t*>(pairs.data()), uint64_t(pairs.size()) * 4);
}

void TiffBuilder::AddEntry(TiffEntry* entry) {
    if (!entry || currentIfd_ < 0 || !ifds_[size_t(currentIfd_)].entries) throw kPTShortTransfer;
    Entry e{entry->tag, entry->type, entry->count, {0, 0, 0, 0}};
    const uint64_t size = TiffValueBytes(e.type, e.count);
    const auto* data = static_cast<const uint8_t*>(entry->data);
    if (size > 0 && !data) throw kPTShortTransfer;

    uint32_t offset = 0;
    if (IsDateTag(e.tag) && size > kMaxDateBytes) {
        // The caller's text stays as it is: the cut is made in a copy of its first 20 bytes.
        uint8_t date[kMaxDateBytes];
        std::memcpy(date, data, kMaxDateBytes);
        date[kMaxDateBytes - 1] = 0;
        e.count = kMaxDateBytes;
        offset = AppendValue(date, kMaxDateBytes);
        std::memcpy(e.value, &offset, 4);
    } else if (size <= 4) {
        if (size > 0) std::memcpy(e.value, data, size_t(size));
    } else {
        if (e.type == kTiffFloat || e.type == kTiffDouble)
            offset = AppendRationals(e.type, e.count, data);
        else
            offset = AppendValue(data, size);
        std::memcpy(e.value, &offset, 4);
    }
    Ifd& ifd = ifds_[size_t(currentIfd_)];
    ifd.entries->push_back(e);
    ++ifd.entryCount;
    *entry = TiffEntry{};
}

void TiffBuilder::AddASCII(uint16_t tag, const std::string& text) {
    if (text.empty()) return;
    TiffEntry entry{tag, kTiffAscii, static_cast<uint32_t>(text.size() + 1), text.c_str()};
    AddEntry(&entry);
}

void TiffBuilder::AddShort(uint16_t tag, int32_t value) {
    TiffEntry entry{tag, kTiffShort, 1, &value};
    AddEntry(&entry);
}

void TiffBuilder::AddLong(uint16_t tag, int32_t value) {
    TiffEntry entry{tag, kTiffLong, 1, &value};
    AddEntry(&entry);
}

void TiffBuilder::AddResolution(uint16_t tag, int32_t resolution) {
    const float value = float(resolution);
    TiffEntry entry{tag, kTiffFloat, 1, &value};
    AddEntry(&entry);
}

void TiffBuilder::ClearEntries() {
    valueArea_.reset();
    valueAreaLength_ = 0;
    for (Ifd& ifd : ifds_) {
        ifd.entries.reset();
        ifd.entryCount = 0;
    }
}

void TiffBuilder::SwapValues(uint16_t type, uint32_t byteCount, uint8_t* data) {
    switch (type) {
        case kTiffShort:
        case kTiffSShort:
            for (uint32_t i = 0; i + 2 <= byteCount; i += 2) StoreBig16(data + i, LoadNative16(data + i));
            break;
        case kTiffLong:
        case kTiffRational:
        case kTiffSLong:
        case kTiffSRational:
            for (uint32_t i = 0; i + 4 <= byteCount; i += 4) StoreBig32(data + i, LoadNative32(data + i));
            break;
        default:
            break;
    }
}

void TiffBuilder::SwapEntry(uint8_t* entry, bool outOfLine) {
    const uint16_t type = LoadNative16(entry + 2);
    if (outOfLine)
        StoreBig32(entry + 8, LoadNative32(entry + 8));
    else
        SwapValues(type, 4, entry + 8);
    StoreBig16(entry, LoadNative16(entry));
    StoreBig16(entry + 2, type);
    StoreBig32(entry + 4, LoadNative32(entry + 4));
}

uint32_t TiffBuilder::OffsetOfIfd(int32_t index) const {
    if (index <= 0 || index >= kIfdSlots) return 0;
    const Ifd& ifd = ifds_[size_t(index)];
    return ifd.entries ? ifd.fileOffset : 0;
}

bool TiffBuilder::PointerValue(uint16_t tag, uint32_t current, uint32_t blockEnd, uint32_t& value) const {
    const bool tiffFile = mode_ == kTiffFile;
    switch (tag) {
        case 273:
            if (!tiffFile)
                value = blockEnd;
            else if (current == 0)
                value = blockEnd;
            else if (current == 1)
                value = blockEnd + mainImageBytes_;
            else
                value = current;
            return true;
        case 513:
            value = blockEnd;
            return true;
        case 330:
            value = 0;
            return true;
        case 33424:
            value = tiffFile ? OffsetOfIfd(2) : 0;
            return true;
        case 34665:
            value = OffsetOfIfd(tiffFile ? 3 : 2);
            return true;
        case 34853:
            value = OffsetOfIfd(4);
            return true;
        case 40965:
            value = OffsetOfIfd(3);
            return true;
        default:
            return false;
    }
}

bool TiffBuilder::PointsNowhere(uint16_t tag) const {
    const bool tiffFile = mode_ == kTiffFile;
    switch (tag) {
        case 330:
            return true;  // the builder makes no SubIFDs
        case 33424:
            return !tiffFile || !IsStarted(2);
        case 34665:
            return !IsStarted(tiffFile ? 3 : 2);
        case 34853:
            return !IsStarted(4);
        case 40965:
            return !IsStarted(3);
        default:
            return false;
    }
}

void TiffBuilder::DropPointersToNowhere() {
    for (Ifd& ifd : ifds_) {
        if (!ifd.entries) continue;
        std::erase_if(*ifd.entries, [this](const Entry& e) { return PointsNowhere(e.tag); });
        ifd.entryCount = int32_t(ifd.entries->size());
    }
}

void TiffBuilder::Layout() {
    DropPointersToNowhere();
    // Used IFDs in index order, back to back from offset 8.
    uint64_t end = 8;
    for (Ifd& ifd : ifds_) {
        if (!ifd.entries) continue;
        ifd.fileOffset = static_cast<uint32_t>(std::min<uint64_t>(end, kMaxFileOffset));
        end += 2 + uint64_t(kEntryBytes) * ifd.entries->size() + 4;
    }
    const uint64_t valueStart = AlignDown16(end + 31);
    const uint64_t blockEnd = AlignDown16(valueStart + valueAreaLength_ + 31);
    if (blockEnd + mainImageBytes_ > kMaxFileOffset) throw kPTShortTransfer;

    BlockOMemory::Free();
    Create(static_cast<uint32_t>(blockEnd));
    auto* block = static_cast<uint8_t*>(GetData());
    std::memset(block, 0, size_t(blockEnd));
    const uint8_t header[8] = {'M', 'M', 0, 42, 0, 0, 0, 8};
    std::memcpy(block, header, sizeof header);
    if (valueArea_ && !valueArea_->empty()) std::memcpy(block + valueStart, valueArea_->data(), valueArea_->size());

    for (const Ifd& ifd : ifds_) {
        if (!ifd.entries) continue;
        uint8_t* out = block + ifd.fileOffset;
        StoreBig16(out, static_cast<uint16_t>(ifd.entries->size()));
        out += 2;
        for (Entry e : *ifd.entries) {
            const uint64_t size = TiffValueBytes(e.type, e.count);
            bool outOfLine = size > 4;
            if (outOfLine) {
                const uint32_t offset = LoadNative32(e.value) + static_cast<uint32_t>(valueStart);
                std::memcpy(e.value, &offset, 4);
                // The IPTC block is a byte stream, whatever type it is labelled with.
                if (e.tag != 33723) SwapValues(e.type, static_cast<uint32_t>(size), block + offset);
            }
            uint32_t pointer = 0;
            if (PointerValue(e.tag, outOfLine ? 0 : LoadNative32(e.value), static_cast<uint32_t>(blockEnd), pointer)) {
                // A pointer is one LONG, whatever the entry carried.
                e.type = kTiffLong;
                e.count = 1;
                std::memcpy(e.value, &pointer, 4);
                outOfLine = false;
            }
            uint8_t raw[kEntryBytes];
            std::memcpy(raw, &e, kEntryBytes);
            SwapEntry(raw, outOfLine);
            std::memcpy(out, raw, kEntryBytes);
            out += kEntryBytes;
        }
        StoreBig32(out, OffsetOfIfd(ifd.next));
    }
    ClearEntries();
}

}  // namespace PictavelCore
