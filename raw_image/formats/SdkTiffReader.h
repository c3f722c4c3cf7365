#pragma once
// Reads the TIFF structure of a raw file, a JPEG file's Exif block or a white-balance
// file from a buffer that the caller has filled; it never touches a file. Offsets count
// from the start of the TIFF structure, and no value outside the valid bytes is read.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/ByteOrder.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkLookTable;

struct SdkTiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};

class SdkTiffReader {
public:
    static constexpr uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSShort = 8,
                              kSRational = 10;

    void Reset();
    static void ResetHeader(SdkTiffHeader& header);

    // Byte order and first IFD offset from the first eight bytes; 0x6003 when they are
    // not a TIFF header or name IFD offset 0, 0x6012 when fewer than eight bytes are given.
    SdkStatus CheckHeader(const uint8_t* base, size_t length, uint32_t& firstIfd);

    SdkStatus ParseIfd(const uint8_t* base, size_t length, uint32_t ifdOffset, SdkTiffHeader& header,
                       SdkResolutionInfo* resolution, SdkLookTable* looks, bool limitLink);

    // Visits IFD0 (number 0), then the maker IFD, the sub-IFDs and the chained IFDs,
    // each once, at most 16 in all.
    SdkStatus FindTag(const uint8_t* base, size_t length, uint32_t firstIfd, uint16_t tag, int32_t firstIfdNumber,
                      int32_t lastIfdNumber, SdkTiffEntry& entry, uint32_t& position);

    // Puts `text` (textLength bytes) at the start of the existing ImageDescription value and
    // zeroes the rest of the field. In: the IFD offset and the new length; out: the offset of
    // the existing text and its count.
    SdkStatus ReplaceDescription(uint8_t* buffer, size_t length, uint32_t& offset, uint32_t& textLength,
                                 const char* text);

    // Orders the entries of the IFD block by tag, drops the first of each pair of repeated
    // tags, stores the new entry count in the block and keeps the link behind the last entry.
    SdkStatus SortIfdEntries(uint8_t* block, size_t length, bool& changed, uint16_t& count, uint16_t wantedTag,
                             uint32_t& position);

    void ReadEntryAt(uint64_t position);
    uint32_t ReadLong(uint64_t position);
    uint16_t ReadShort(uint64_t position);
    void WriteLong(uint8_t* destination, uint32_t value) const;

    bool IsBigEndian() const { return bigEndian_ != 0; }
    std::endian Order() const { return Platform::OrderOf(bigEndian_ != 0); }
    uint16_t Tag() const { return tag_; }
    uint16_t Type() const { return type_; }
    uint32_t Count() const { return count_; }
    uint32_t Value() const { return value_; }
    SdkStatus Status() const { return status_; }

private:
    void SetWindow(const uint8_t* base, size_t length);
    bool Fits(uint64_t position, uint64_t bytes) const;
    // An entry is read as the row of its tag says (SdkTiffReaderTagRow.h): a row of the table of
    // the tags any IFD may hold (SdkTiffReaderIfdTags.cpp), else one of the table of the private
    // tags of a maker IFD (SdkTiffReaderMakerTags.cpp). A tag without a row is passed over.
    struct TagRow;
    struct IfdTag;
    struct MakerTag;
    SdkStatus HandleEntry(uint64_t entryPosition, SdkTiffHeader& header, SdkResolutionInfo* resolution,
                          SdkLookTable* looks);
    SdkStatus HandleMakerEntry(uint64_t entryPosition, SdkTiffHeader& header, SdkLookTable* looks);
    SdkStatus HandleLookEntry(SdkLookTable* looks);
    SdkStatus CheckFileVersion(uint32_t modelOffset);

    SdkStatus ReadAscii(char* destination, uint32_t& count, uint32_t maximum, uint64_t entryPosition);
    SdkStatus ReadShorts(uint16_t* destination, uint32_t& count, uint32_t maximum);
    SdkStatus ReadLongs(uint32_t* destination, uint32_t& count, uint32_t maximum);
    // Up to `maximum` of the rationals the value field points to, each given to
    // `store(index, numerator, denominator)`; one with a zero denominator is given as 0/1 and
    // makes the answer kZeroDenominator.
    template <class Store>
    SdkStatus ReadRationals(uint32_t& count, uint32_t maximum, Store store);
    SdkStatus ReadRationalPairs(int32_t* destination, uint32_t& count, uint32_t maximum);
    SdkStatus ReadRationalFloats(float* destination, uint32_t& count, uint32_t maximum);
    // Whether the entry holds at least `rationals` rationals.
    bool HoldsRationals(uint32_t rationals) const
    {
        return (type_ == kRational || type_ == kSRational) && count_ >= rationals;
    }
    // Exactly `rationals` rationals, from an entry that holds as many; an entry that holds fewer, or
    // other values, is no such block and is passed over (0x6012 for one past the valid bytes).
    SdkStatus ReadRationalBlock(int32_t* destination, uint32_t rationals);
    SdkStatus ReadNineRationals(int32_t* destination) { return ReadRationalBlock(destination, 9); }
    SdkStatus ReadThreeRationals(int32_t* destination) { return ReadRationalBlock(destination, 3); }
    float FirstRationalAsFloat(SdkStatus& result);

    uint32_t bigEndian_ = 0;
    uint16_t tag_ = 0;
    uint16_t type_ = 0;
    uint32_t count_ = 0;
    uint32_t value_ = 0;
    SdkStatus status_ = sdk_status::kOk;
    const uint8_t* base_ = nullptr;
    uint64_t length_ = 0;  // valid bytes from base_; the window ends at base_ + length_ - 1
};

}  // namespace TethrixSdk
