#pragma once
// Builds TIFF structures: IFDs of 12-byte entries, their out-of-line values, data blobs,
// and references between them that are resolved when the file is laid out. Placement
// follows the camera files: a value sits in the entry only for byte data of up to 4
// bytes and for a single SHORT, SSHORT or LONG. Mutation hooks break a file on purpose.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim/rawgen/ByteWriter.h"

namespace rawgen {

enum TiffType : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
};

struct TiffRef {
    enum class Kind { Ifd, Blob } kind;
    int index;
    uint32_t addend = 0;
};

class TiffIfd {
public:
    TiffIfd& Add(uint16_t tag, uint16_t type, std::vector<uint32_t> values);
    TiffIfd& AddAscii(uint16_t tag, const std::string& text);  // with its terminating zero
    TiffIfd& AddBytes(uint16_t tag, uint16_t type, std::vector<uint8_t> bytes);
    TiffIfd& AddRationals(uint16_t tag, std::vector<int32_t> numeratorsAndDenominators, uint16_t type = kRational);
    TiffIfd& AddRefs(uint16_t tag, std::vector<TiffRef> refs);  // LONG offsets of IFDs or blobs
    TiffIfd& PadToEntries(size_t entries);
    TiffIfd& LinkTo(int ifdIndex);
    // The out-of-line values go from `offset` on instead of behind the entries.
    TiffIfd& ValuesFrom(uint32_t offset)
    {
        valuesFrom_ = offset;
        return *this;
    }
    // The IFD occupies at least `bytes` from its start: nothing else is laid out there.
    TiffIfd& ReserveBytes(uint32_t bytes)
    {
        reserved_ = bytes;
        return *this;
    }
    TiffIfd& LinkValue(uint32_t raw);
    bool Has(uint16_t tag) const;
    void Remove(uint16_t tag);
    size_t EntryCount() const { return entries_.size(); }

    // Mutations.
    TiffIfd& KeepInsertionOrder()
    {
        keepOrder_ = true;
        return *this;
    }
    TiffIfd& WriteEntryCount(uint16_t count)
    {
        writtenCount_ = count;
        return *this;
    }
    TiffIfd& PointValueAt(uint16_t tag, uint32_t rawOffset);  // out-of-line value field overridden
    TiffIfd& WriteCount(uint16_t tag, uint32_t rawCount);     // count field overridden, values kept
    TiffIfd& StandardInlinePlacement()
    {
        standardInline_ = true;
        return *this;
    }

private:
    friend class TiffBuilder;
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::vector<uint8_t> bytes;   // byte-typed data
        std::vector<uint32_t> words;  // numeric data: one word per SHORT/LONG, two per RATIONAL
        std::vector<TiffRef> refs;
        std::optional<uint32_t> valueOverride;
        std::optional<uint32_t> countOverride;
    };
    Entry& Put(Entry entry);

    std::vector<Entry> entries_;
    std::optional<int> linkIfd_;
    uint32_t linkValue_ = 0;
    bool keepOrder_ = false;
    bool standardInline_ = false;
    std::optional<uint16_t> writtenCount_;
    std::optional<uint32_t> valuesFrom_;
    uint32_t reserved_ = 0;
};

class TiffBuilder {
public:
    explicit TiffBuilder(ByteOrder order) : order_(order) {}

    TiffIfd& AddIfd();
    TiffIfd& Ifd(int index) { return ifds_[static_cast<size_t>(index)]; }
    int IfdCount() const { return static_cast<int>(ifds_.size()); }
    // Blobs inside the header come before the header end; raw data blobs follow it.
    int AddBlob(std::vector<uint8_t> bytes, bool rawData = false);
    void FirstIfdAt(uint32_t offset) { firstIfdAt_ = offset; }
    // Blobs start no earlier than `offset`: a fixed-size header area, the data behind it.
    void BlobsFrom(uint32_t offset) { blobsFrom_ = offset; }
    // Bytes 8-11 hold the header length; without a value it is the computed header end.
    void HeaderLengthWord(std::optional<uint32_t> value = std::nullopt);
    void FirstIfdOffsetValue(uint32_t raw) { firstIfdOverride_ = raw; }

    std::vector<uint8_t> Build();

    // Valid after Build.
    uint32_t IfdOffset(int index) const { return ifdOffsets_[static_cast<size_t>(index)]; }
    uint32_t BlobOffset(int index) const { return blobOffsets_[static_cast<size_t>(index)]; }
    uint32_t HeaderEnd() const { return headerEnd_; }
    ByteOrder Order() const { return order_; }

private:
    static size_t ValueSize(const TiffIfd::Entry& entry);
    bool Inline(const TiffIfd& ifd, const TiffIfd::Entry& entry) const;
    uint32_t Resolve(const TiffRef& ref) const;
    void WriteValue(ByteWriter& out, size_t at, const TiffIfd::Entry& entry) const;

    ByteOrder order_;
    std::deque<TiffIfd> ifds_;  // references handed out stay valid as IFDs are added
    std::vector<std::pair<std::vector<uint8_t>, bool>> blobs_;
    std::optional<uint32_t> firstIfdAt_;
    std::optional<uint32_t> blobsFrom_;
    bool headerLengthWord_ = false;
    std::optional<uint32_t> headerLengthValue_;
    std::optional<uint32_t> firstIfdOverride_;
    std::vector<uint32_t> ifdOffsets_;
    std::vector<uint32_t> blobOffsets_;
    uint32_t headerEnd_ = 0;
};

}  // namespace rawgen
