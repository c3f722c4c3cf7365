#include "sim/rawgen/TiffBuilder.h"

#include <algorithm>

namespace rawgen {
namespace {

bool IsByteType(uint16_t type) { return type == kByte || type == kAscii || type == kSByte || type == kUndefined; }

size_t WordSize(uint16_t type)
{
    switch (type) {
    case kShort:
    case kSShort:
        return 2;
    case kRational:
    case kSRational:
        return 4;  // two words per value
    default:
        return 4;
    }
}

uint32_t Align2(uint32_t value) { return (value + 1) & ~1u; }

}  // namespace

TiffIfd::Entry& TiffIfd::Put(Entry entry)
{
    entries_.push_back(std::move(entry));
    return entries_.back();
}

TiffIfd& TiffIfd::Add(uint16_t tag, uint16_t type, std::vector<uint32_t> values)
{
    if (IsByteType(type)) {
        std::vector<uint8_t> bytes(values.begin(), values.end());
        return AddBytes(tag, type, std::move(bytes));
    }
    Entry e{tag, type, static_cast<uint32_t>(values.size()), {}, std::move(values), {}, {}, {}};
    Put(std::move(e));
    return *this;
}

TiffIfd& TiffIfd::AddAscii(uint16_t tag, const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return AddBytes(tag, kAscii, std::move(bytes));
}

TiffIfd& TiffIfd::AddBytes(uint16_t tag, uint16_t type, std::vector<uint8_t> bytes)
{
    const auto count = static_cast<uint32_t>(bytes.size());
    Put(Entry{tag, type, count, std::move(bytes), {}, {}, {}, {}});
    return *this;
}

TiffIfd& TiffIfd::AddRationals(uint16_t tag, std::vector<int32_t> pairs, uint16_t type)
{
    std::vector<uint32_t> words(pairs.begin(), pairs.end());
    const auto count = static_cast<uint32_t>(words.size() / 2);
    Put(Entry{tag, type, count, {}, std::move(words), {}, {}, {}});
    return *this;
}

TiffIfd& TiffIfd::AddRefs(uint16_t tag, std::vector<TiffRef> refs)
{
    const auto count = static_cast<uint32_t>(refs.size());
    Put(Entry{tag, kLong, count, {}, std::vector<uint32_t>(refs.size(), 0), std::move(refs), {}, {}});
    return *this;
}

TiffIfd& TiffIfd::PadToEntries(size_t wanted)
{
    static const uint16_t kFillers[] = {254, 258, 259, 262, 277, 278, 284};
    for (uint16_t tag : kFillers) {
        if (entries_.size() >= wanted) return *this;
        if (Has(tag)) continue;
        switch (tag) {
        case 254:
            Add(tag, kLong, {0});
            break;
        case 258:
            Add(tag, kShort, {8});
            break;
        case 262:
            Add(tag, kShort, {2});
            break;
        case 278:
            Add(tag, kLong, {1});
            break;
        default:
            Add(tag, kShort, {1});
            break;
        }
    }
    for (uint16_t tag = 50000; entries_.size() < wanted; ++tag) {
        if (!Has(tag)) Add(tag, kShort, {0});
    }
    return *this;
}

TiffIfd& TiffIfd::LinkTo(int ifdIndex)
{
    linkIfd_ = ifdIndex;
    return *this;
}

TiffIfd& TiffIfd::LinkValue(uint32_t raw)
{
    linkIfd_.reset();
    linkValue_ = raw;
    return *this;
}

bool TiffIfd::Has(uint16_t tag) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.tag == tag; });
}

void TiffIfd::Remove(uint16_t tag)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.tag == tag; }),
                   entries_.end());
}

TiffIfd& TiffIfd::PointValueAt(uint16_t tag, uint32_t rawOffset)
{
    for (Entry& e : entries_) {
        if (e.tag == tag) e.valueOverride = rawOffset;
    }
    return *this;
}

TiffIfd& TiffIfd::WriteCount(uint16_t tag, uint32_t rawCount)
{
    for (Entry& e : entries_) {
        if (e.tag == tag) e.countOverride = rawCount;
    }
    return *this;
}

TiffIfd& TiffBuilder::AddIfd()
{
    ifds_.emplace_back();
    return ifds_.back();
}

int TiffBuilder::AddBlob(std::vector<uint8_t> bytes, bool rawData)
{
    blobs_.emplace_back(std::move(bytes), rawData);
    return static_cast<int>(blobs_.size()) - 1;
}

void TiffBuilder::HeaderLengthWord(std::optional<uint32_t> value)
{
    headerLengthWord_ = true;
    headerLengthValue_ = value;
}

size_t TiffBuilder::ValueSize(const TiffIfd::Entry& entry)
{
    if (!entry.bytes.empty() || IsByteType(entry.type)) return entry.bytes.size();
    return entry.words.size() * WordSize(entry.type);
}

bool TiffBuilder::Inline(const TiffIfd& ifd, const TiffIfd::Entry& entry) const
{
    const size_t size = ValueSize(entry);
    if (ifd.standardInline_) return size <= 4;
    if (IsByteType(entry.type)) return size <= 4;
    const bool single = entry.count == 1 &&
                        (entry.type == kShort || entry.type == kSShort || entry.type == kLong || entry.type == kSLong);
    return single || size == 0;
}

uint32_t TiffBuilder::Resolve(const TiffRef& ref) const
{
    const uint32_t base = ref.kind == TiffRef::Kind::Ifd ? ifdOffsets_.at(static_cast<size_t>(ref.index))
                                                         : blobOffsets_.at(static_cast<size_t>(ref.index));
    return base + ref.addend;
}

void TiffBuilder::WriteValue(ByteWriter& out, size_t at, const TiffIfd::Entry& entry) const
{
    if (IsByteType(entry.type)) {
        std::copy(entry.bytes.begin(), entry.bytes.end(), out.Data().begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    const size_t size = WordSize(entry.type);
    for (size_t i = 0; i < entry.words.size(); ++i) {
        const uint32_t word = i < entry.refs.size() ? Resolve(entry.refs[i]) : entry.words[i];
        if (size == 2)
            out.PatchU16(at + 2 * i, static_cast<uint16_t>(word));
        else
            out.PatchU32(at + 4 * i, word);
    }
}

std::vector<uint8_t> TiffBuilder::Build()
{
    for (TiffIfd& ifd : ifds_) {
        if (!ifd.keepOrder_)
            std::stable_sort(ifd.entries_.begin(), ifd.entries_.end(),
                             [](const TiffIfd::Entry& a, const TiffIfd::Entry& b) { return a.tag < b.tag; });
    }
    // Layout: header, IFDs each followed by their out-of-line values, header blobs, raw blobs.
    uint32_t position = headerLengthWord_ ? 12 : 8;
    if (firstIfdAt_) position = std::max(position, *firstIfdAt_);
    ifdOffsets_.assign(ifds_.size(), 0);
    std::vector<std::vector<uint32_t>> valueOffsets(ifds_.size());
    for (size_t i = 0; i < ifds_.size(); ++i) {
        position = Align2(position);
        ifdOffsets_[i] = position;
        const uint32_t entriesEnd = position + 2 + 12 * static_cast<uint32_t>(ifds_[i].entries_.size()) + 4;
        uint32_t values = ifds_[i].valuesFrom_ ? *ifds_[i].valuesFrom_ : entriesEnd;
        for (const TiffIfd::Entry& entry : ifds_[i].entries_) {
            uint32_t at = 0;
            if (!Inline(ifds_[i], entry)) {
                values = Align2(values);
                at = values;
                values += static_cast<uint32_t>(ValueSize(entry));
            }
            valueOffsets[i].push_back(at);
        }
        position =
            std::max({ifds_[i].valuesFrom_ ? entriesEnd : values, ifdOffsets_[i] + ifds_[i].reserved_, position});
    }
    blobOffsets_.assign(blobs_.size(), 0);
    if (blobsFrom_) position = std::max(position, *blobsFrom_);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t b = 0; b < blobs_.size(); ++b) {
            if (blobs_[b].second != (pass == 1)) continue;
            position = Align2(position);
            blobOffsets_[b] = position;
            position += static_cast<uint32_t>(blobs_[b].first.size());
        }
        if (pass == 0) headerEnd_ = position;
    }

    ByteWriter out(order_);
    out.PadTo(position);
    if (order_ == ByteOrder::II)
        out.Data()[0] = 'I', out.Data()[1] = 'I';
    else
        out.Data()[0] = 'M', out.Data()[1] = 'M';
    out.PatchU16(2, 42);
    out.PatchU32(4, firstIfdOverride_ ? *firstIfdOverride_ : (ifds_.empty() ? 0 : ifdOffsets_[0]));
    if (headerLengthWord_) out.PatchU32(8, headerLengthValue_ ? *headerLengthValue_ : headerEnd_);

    for (size_t i = 0; i < ifds_.size(); ++i) {
        const TiffIfd& ifd = ifds_[i];
        size_t at = ifdOffsets_[i];
        out.PatchU16(at, ifd.writtenCount_ ? *ifd.writtenCount_ : static_cast<uint16_t>(ifd.entries_.size()));
        at += 2;
        for (size_t k = 0; k < ifd.entries_.size(); ++k, at += 12) {
            const TiffIfd::Entry& entry = ifd.entries_[k];
            out.PatchU16(at, entry.tag);
            out.PatchU16(at + 2, entry.type);
            out.PatchU32(at + 4, entry.count);
            if (Inline(ifd, entry))
                WriteValue(out, at + 8, entry);
            else
                out.PatchU32(at + 8, valueOffsets[i][k]);
            if (!Inline(ifd, entry)) WriteValue(out, valueOffsets[i][k], entry);
            if (entry.valueOverride) out.PatchU32(at + 8, *entry.valueOverride);
            if (entry.countOverride) out.PatchU32(at + 4, *entry.countOverride);
        }
        const uint32_t link = ifd.linkIfd_ ? ifdOffsets_.at(static_cast<size_t>(*ifd.linkIfd_)) : ifd.linkValue_;
        out.PatchU32(at, link);
    }
    for (size_t b = 0; b < blobs_.size(); ++b)
        std::copy(blobs_[b].first.begin(), blobs_[b].first.end(),
                  out.Data().begin() + static_cast<std::ptrdiff_t>(blobOffsets_[b]));
    return out.Take();
}

}  // namespace rawgen
