#include "raw_image/formats/SdkTiffReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/formats/SdkTiffTags.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kMinEntries = 9;
constexpr uint32_t kMaxEntries = 512;
constexpr uint32_t kLinkLimit = 1000000;
constexpr int32_t kMaxVisitedIfds = 16;
constexpr uint32_t kMaxSubIfds = 5;
static_assert(std::extent_v<decltype(SdkTiffHeader::SubIFDs)> == kMaxSubIfds);

}  // namespace

void SdkTiffReader::Reset()
{
    bigEndian_ = 0;
    tag_ = 0;
    type_ = 0;
    count_ = 0;
    value_ = 0;
}

void SdkTiffReader::ResetHeader(SdkTiffHeader& header)
{
    std::memset(&header, 0, sizeof header);
    header.ExposureBiasValue = -9999.0f;
    header.MeteringMode = -9999;
    header.Flash = -9999;
    header.ExposureProgram = -9999;
    header.FNumber = -9999.0f;
    header.ExposureTimeNum = -9999;
    header.ExposureTimeDen = 1;
    header.ExposureIndex = -9999.0f;
    header.FocalLength = -9999.0f;
    header.SubjectDistance = -9999.0f;
    header.Extension3Value = -9999;
    header.TextBOffset = -9999;
    header.Extension10Value = -9999;
    header.Extension11Value = -9999.0f;
    header.Extension12Value = -9999;
    header.Extension13Value = -9999;
    header.Data1026Offset = -9999;
    header.CFAPattern = -9999;
    header.ChromaTransform = -9999;
}

void SdkTiffReader::SetWindow(const uint8_t* base, size_t length)
{
    base_ = base;
    length_ = base ? length : 0;
}

bool SdkTiffReader::Fits(uint64_t position, uint64_t bytes) const
{
    return position <= length_ && bytes <= length_ - position;
}

uint16_t SdkTiffReader::ReadShort(uint64_t position)
{
    if (!Fits(position, 2)) {
        status_ = sdk_status::kBeyondHeader;
        return 0;
    }
    return Platform::Load16(base_ + position, Order());
}

uint32_t SdkTiffReader::ReadLong(uint64_t position)
{
    if (!Fits(position, 4)) {
        status_ = sdk_status::kBeyondHeader;
        return 0;
    }
    return Platform::Load32(base_ + position, Order());
}

void SdkTiffReader::WriteLong(uint8_t* destination, uint32_t value) const
{
    if (!destination) return;
    Platform::Store32(destination, value, Order());
}

void SdkTiffReader::ReadEntryAt(uint64_t position)
{
    tag_ = ReadShort(position);
    type_ = ReadShort(position + 2);
    count_ = ReadLong(position + 4);
    if ((type_ == kShort || type_ == kSShort) && count_ == 1)
        value_ = ReadShort(position + 8);
    else
        value_ = ReadLong(position + 8);
}

SdkStatus SdkTiffReader::CheckHeader(const uint8_t* base, size_t length, uint32_t& firstIfd)
{
    SetWindow(base, length);
    if (!base || length < 8) return sdk_status::kBeyondHeader;
    if (std::memcmp(base, "MM\0*", 4) == 0)
        bigEndian_ = 1;
    else if (std::memcmp(base, "II*\0", 4) == 0)
        bigEndian_ = 0;
    else
        return sdk_status::kNotTiff;
    firstIfd = ReadLong(4);
    return firstIfd == 0 ? sdk_status::kNotTiff : sdk_status::kOk;
}

// ---- value readers -----------------------------------------------------------------

SdkStatus SdkTiffReader::ReadAscii(char* destination, uint32_t& count, uint32_t maximum, uint64_t entryPosition)
{
    const uint32_t original = count;
    if (original == 0) {
        destination[0] = '\0';
        count = 1;
        return sdk_status::kOk;
    }
    count = std::min(count, maximum);
    const uint64_t from = original <= 4 ? entryPosition + 8 : value_;
    if (!Fits(from, count)) {
        status_ = sdk_status::kBeyondHeader;
        return status_;
    }
    std::memcpy(destination, base_ + from, count);
    return sdk_status::kOk;
}

SdkStatus SdkTiffReader::ReadShorts(uint16_t* destination, uint32_t& count, uint32_t maximum)
{
    if (count < 2) {
        destination[0] = static_cast<uint16_t>(value_);
        return sdk_status::kOk;
    }
    count = std::min(count, maximum);
    for (uint32_t i = 0; i < count && status_ == 0; ++i) destination[i] = ReadShort(uint64_t{value_} + 2 * uint64_t{i});
    return status_;
}

SdkStatus SdkTiffReader::ReadLongs(uint32_t* destination, uint32_t& count, uint32_t maximum)
{
    if (count < 2) {
        destination[0] = value_;
        return sdk_status::kOk;
    }
    count = std::min(count, maximum);
    for (uint32_t i = 0; i < count && status_ == 0; ++i) destination[i] = ReadLong(uint64_t{value_} + 4 * uint64_t{i});
    return status_;
}

template <class Store>
SdkStatus SdkTiffReader::ReadRationals(uint32_t& count, uint32_t maximum, Store store)
{
    count = std::min(count, maximum);
    SdkStatus result = sdk_status::kOk;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t{value_} + 8 * uint64_t{i};
        auto numerator = static_cast<int32_t>(ReadLong(at));
        auto denominator = static_cast<int32_t>(ReadLong(at + 4));
        if (status_ != 0) return status_;
        if (denominator == 0) {
            numerator = 0;
            denominator = 1;
            result = sdk_status::kZeroDenominator;
        }
        store(i, numerator, denominator);
    }
    return result;
}

SdkStatus SdkTiffReader::ReadRationalPairs(int32_t* destination, uint32_t& count, uint32_t maximum)
{
    return ReadRationals(count, maximum, [destination](uint32_t i, int32_t numerator, int32_t denominator) {
        destination[2 * i] = numerator;
        destination[2 * i + 1] = denominator;
    });
}

SdkStatus SdkTiffReader::ReadRationalFloats(float* destination, uint32_t& count, uint32_t maximum)
{
    return ReadRationals(count, maximum, [destination](uint32_t i, int32_t numerator, int32_t denominator) {
        destination[i] = static_cast<float>(numerator) / static_cast<float>(denominator);
    });
}

SdkStatus SdkTiffReader::ReadRationalBlock(int32_t* destination, uint32_t rationals)
{
    if (!HoldsRationals(rationals)) return sdk_status::kOk;
    if (!Fits(value_, 8 * uint64_t{rationals})) {
        status_ = sdk_status::kBeyondHeader;
        return status_;
    }
    for (uint32_t i = 0; i < 2 * rationals; ++i) {
        destination[i] = static_cast<int32_t>(ReadLong(uint64_t{value_} + 4 * uint64_t{i}));
        if (i % 2 == 1 && destination[i] == 0) {
            destination[i] = 1;
            return sdk_status::kZeroDenominator;
        }
    }
    return sdk_status::kOk;
}

float SdkTiffReader::FirstRationalAsFloat(SdkStatus& result)
{
    float value = 0.0f;
    uint32_t count = std::min<uint32_t>(count_, 1);
    result = ReadRationalFloats(&value, count, 1);
    return value;
}

// ---- IFD walk ------------------------------------------------------------------------

SdkStatus SdkTiffReader::CheckFileVersion(uint32_t modelOffset)
{
    const uint64_t trailer = uint64_t{modelOffset} + 16;
    if (!Fits(trailer, 16)) return sdk_status::kOk;
    char copy[16];
    for (int i = 0; i < 16; ++i)
        copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(base_[trailer + i])));
    if (std::memcmp(copy, "FILE VERSION", 12) != 0) return sdk_status::kOk;
    uint16_t version = 0;
    for (int i = 13; i < 16 && copy[i] >= '0' && copy[i] <= '9'; ++i)
        version = static_cast<uint16_t>(version * 10 + (copy[i] - '0'));
    return version > 3 ? sdk_status::kNewerFileVersion : sdk_status::kOk;
}

SdkStatus SdkTiffReader::ParseIfd(const uint8_t* base, size_t length, uint32_t ifdOffset, SdkTiffHeader& header,
                                  SdkResolutionInfo* resolution, SdkLookTable* looks, bool limitLink)
{
    status_ = sdk_status::kOk;
    SetWindow(base, length);
    if (uint64_t{ifdOffset} >= length_) return sdk_status::kBeyondHeader;
    ResetHeader(header);
    header.BigEndian = bigEndian_;
    const uint32_t entries = ReadShort(ifdOffset);
    header.EntryCount = static_cast<uint16_t>(entries);
    if (status_ != 0 || !Fits(uint64_t{ifdOffset} + 2, uint64_t{kTiffEntryBytes} * entries))
        return sdk_status::kBeyondHeader;
    if (entries > kMaxEntries || entries < kMinEntries) return sdk_status::kFileCorrupt;
    header.NextIfdOffset = ReadLong(uint64_t{ifdOffset} + 2 + uint64_t{kTiffEntryBytes} * entries);
    if (limitLink && header.NextIfdOffset > kLinkLimit) return sdk_status::kFileCorrupt;

    SdkStatus code = sdk_status::kOk;
    uint32_t previousTag = 0;
    for (uint32_t k = 0; k < entries && !code && !status_; ++k) {
        const uint64_t position = uint64_t{ifdOffset} + 2 + uint64_t{kTiffEntryBytes} * k;
        ReadEntryAt(position);
        if (status_ != 0) break;
        if (tag_ <= previousTag) header.TagsUnordered = 1;
        previousTag = tag_;
        code = HandleEntry(position, header, resolution, looks);
    }
    return code ? code : status_;
}

// ---- search and rewrite -------------------------------------------------------------

SdkStatus SdkTiffReader::FindTag(const uint8_t* base, size_t length, uint32_t firstIfd, uint16_t tag,
                                 int32_t firstIfdNumber, int32_t lastIfdNumber, SdkTiffEntry& entry, uint32_t& position)
{
    status_ = sdk_status::kOk;
    SetWindow(base, length);
    position = 0;
    std::vector<uint32_t> makers, subIfds, chained, visited;
    uint32_t next = firstIfd;
    for (int32_t number = 0; number <= lastIfdNumber && number < kMaxVisitedIfds; ++number) {
        if (uint64_t{next} >= length_) return sdk_status::kFileNoMemory;
        visited.push_back(next);
        const uint32_t entries = ReadShort(next);
        uint32_t k = 0;
        for (; k < entries; ++k) {
            const uint64_t at = uint64_t{next} + 2 + uint64_t{kTiffEntryBytes} * k;
            if (!Fits(at, kTiffEntryBytes)) break;
            ReadEntryAt(at);
            if (tag_ == tag && number >= firstIfdNumber) {
                entry = {tag_, type_, count_, value_};
                position = static_cast<uint32_t>(at);
                return sdk_status::kOk;
            }
            if (tag_ == tiff_tag::kMakerIfd && value_ != 0) {
                makers.push_back(value_);
            } else if (tag_ == tiff_tag::kSubIfds && type_ == kLong) {
                uint32_t offsets[kMaxSubIfds] = {};
                uint32_t count = count_;
                status_ = sdk_status::kOk;
                if (ReadLongs(offsets, count, kMaxSubIfds) == 0) {
                    for (uint32_t i = 0; i < std::max<uint32_t>(std::min<uint32_t>(count, kMaxSubIfds), 1); ++i)
                        subIfds.push_back(offsets[i]);
                }
                status_ = sdk_status::kOk;
            }
        }
        const uint64_t linkAt = uint64_t{next} + 2 + uint64_t{kTiffEntryBytes} * entries;
        if (k == entries && Fits(linkAt, 4)) {
            const uint32_t link = ReadLong(linkAt);
            if (link != 0) chained.push_back(link);
        }
        status_ = sdk_status::kOk;
        // The maker IFD first, then the sub-IFDs, then the chain; each IFD once.
        next = 0;
        for (std::vector<uint32_t>* queue : {&makers, &subIfds, &chained}) {
            while (!queue->empty() && next == 0) {
                const uint32_t candidate = queue->front();
                queue->erase(queue->begin());
                if (candidate != 0 && std::find(visited.begin(), visited.end(), candidate) == visited.end())
                    next = candidate;
            }
            if (next != 0) break;
        }
        if (next == 0) break;
    }
    return sdk_status::kTagNotFound;
}

SdkStatus SdkTiffReader::ReplaceDescription(uint8_t* buffer, size_t length, uint32_t& offset, uint32_t& textLength,
                                            const char* text)
{
    status_ = sdk_status::kOk;
    SetWindow(buffer, length);
    const uint32_t ifd = offset;
    const uint32_t newLength = textLength;
    if (!buffer || (!text && newLength > 0)) return sdk_status::kInvalid;
    const uint32_t entries = ReadShort(ifd);
    for (uint32_t k = 0; k < entries && status_ == 0; ++k) {
        const uint64_t at = uint64_t{ifd} + 2 + uint64_t{kTiffEntryBytes} * k;
        if (!Fits(at, kTiffEntryBytes)) break;
        ReadEntryAt(at);
        if (tag_ != tiff_tag::kImageDescription) continue;
        const uint64_t textAt = count_ <= 4 ? at + 8 : value_;
        offset = static_cast<uint32_t>(textAt);
        textLength = count_;
        // The new text must fit inside the old one, and the old one inside the buffer.
        if (newLength > count_ || !Fits(textAt, count_)) return sdk_status::kNoDescription;
        // The new text takes the field from its start; nothing of the old text stays behind it.
        std::memcpy(buffer + textAt, text, newLength);
        std::memset(buffer + textAt + newLength, 0, count_ - newLength);
        return sdk_status::kOk;
    }
    return sdk_status::kNoDescription;
}

SdkStatus SdkTiffReader::SortIfdEntries(uint8_t* block, size_t length, bool& changed, uint16_t& count,
                                        uint16_t wantedTag, uint32_t& position)
{
    if (!block) return sdk_status::kInvalid;
    status_ = sdk_status::kOk;
    SetWindow(block, length);
    position = 0;
    changed = false;
    const uint32_t entries = count;
    const uint64_t blockBytes = 2 + uint64_t{kTiffEntryBytes} * entries + 4;
    if (!Fits(0, blockBytes)) {
        status_ = sdk_status::kBeyondHeader;
        return status_;
    }
    struct Entry {
        uint16_t tag;
        std::array<uint8_t, kTiffEntryBytes> bytes;
    };
    std::vector<Entry> list(entries);
    bool outOfOrder = false;
    uint32_t previous = 0;
    for (uint32_t k = 0; k < entries; ++k) {
        const uint64_t at = 2 + uint64_t{kTiffEntryBytes} * k;
        list[k].tag = ReadShort(at);
        std::memcpy(list[k].bytes.data(), block + at, kTiffEntryBytes);
        if (k > 0 && list[k].tag <= previous) outOfOrder = true;
        if (wantedTag != 0 && list[k].tag == wantedTag && position == 0) position = static_cast<uint32_t>(at);
        previous = list[k].tag;
    }
    if (!outOfOrder) return sdk_status::kOk;

    changed = true;
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::vector<Entry> kept;
    kept.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Of repeated tags the later entry wins, as in the IFD walk.
        if (i + 1 < list.size() && list[i + 1].tag == list[i].tag) continue;
        kept.push_back(list[i]);
    }
    uint8_t link[4];
    std::memcpy(link, block + 2 + uint64_t{kTiffEntryBytes} * entries, 4);
    std::memset(block + 2, 0, static_cast<size_t>(blockBytes - 2));
    position = 0;
    for (size_t k = 0; k < kept.size(); ++k) {
        const uint64_t at = 2 + uint64_t{kTiffEntryBytes} * k;
        std::memcpy(block + at, kept[k].bytes.data(), kTiffEntryBytes);
        if (wantedTag != 0 && kept[k].tag == wantedTag) position = static_cast<uint32_t>(at);
    }
    std::memcpy(block + 2 + uint64_t{kTiffEntryBytes} * kept.size(), link, 4);
    count = static_cast<uint16_t>(kept.size());
    Platform::Store16(block, count, Order());
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
