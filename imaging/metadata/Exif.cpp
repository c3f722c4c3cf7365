#include "imaging/metadata/Exif.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "imaging/metadata/TiffTypeSize.h"
#include "platform/ByteOrder.h"

namespace PictavelCore {

static_assert(std::endian::native == std::endian::little, "source values are converted to a little-endian host");

namespace {

constexpr uint16_t kIFD0Tags[] = {271, 272, 274, 282, 283, 296, 305, 315, 318, 319, 529, 531, 33432, 34853, 37397};
// clang-format off
constexpr uint16_t kExifTags[] = {
    1026,  37390, 37391, 37392, 37397, 37399, 33422, 33434, 33437, 34850, 34855, 36864, 36867,
    36868, 37121, 37122, 37377, 37378, 37379, 37380, 37381, 37383, 37384, 37385, 37386, 37510,
    40960, 40961, 40962, 40963, 40964, 40965, 41486, 41487, 41488, 41493, 41495, 41728, 41729,
    41730, 41985, 41986, 41987, 41988, 41989, 41990, 41991, 41992, 41993, 41994, 41996, 42240};
// clang-format on
constexpr uint16_t kLastGPSTag = 26;

constexpr uint16_t kExposureTime = 33434;
constexpr uint16_t kFNumber = 33437;
constexpr uint16_t kExposureIndex = 41493;
constexpr uint16_t kShutterSpeedValue = 37377;
constexpr uint16_t kApertureValue = 37378;
constexpr uint16_t kBrightnessValue = 37379;

constexpr uint32_t kEntryBytes = 12;
constexpr uint64_t kMaxValueBytes = 0xFFFF;  // values of this size or more are skipped

template <class T>
bool Contains(const T& table, uint16_t tag) {
    return std::find(std::begin(table), std::end(table), tag) != std::end(table);
}

bool IsRational(uint16_t type) { return type == kTiffRational || type == kTiffSRational; }

// trunc(v * scale), held inside the range of a 32-bit numerator (0 and up for RATIONAL).
uint32_t ScaledNumerator(double v, double scale, bool isSigned) {
    const double t = std::trunc(v * scale);
    if (isSigned)
        return uint32_t(int32_t(
            std::clamp(t, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()))));
    return uint32_t(std::clamp(t, 0.0, double(std::numeric_limits<uint32_t>::max())));
}

}  // namespace

Exif::Exif() : buffer_(BlockOMemoryBase::kPinned) {}

Exif::~Exif() {
    Close();
    entries_.clear();
    groupList_.clear();
}

uint16_t Exif::RemapTag(uint16_t tag) {
    switch (tag) {
        case 33422:
            return 41730;
        case 37390:
            return 41486;
        case 37391:
            return 41487;
        case 37392:
            return 41488;
        case 37397:
            return 41493;
        case 37399:
            return 41495;
        default:
            return tag;
    }
}

bool Exif::IsTagInGroup(uint16_t tag, int32_t group) {
    switch (group) {
        case kIFD0Group:
            return Contains(kIFD0Tags, tag);
        case kExifGroup:
            return Contains(kExifTags, tag);
        case kGPSGroup:
            return tag <= kLastGPSTag;
        default:
            return false;
    }
}

// --- the source --------------------------------------------------------------------------

int32_t Exif::Open(const FilePathSpec& path) {
    Close();
    path_ = path.GetPath();
    sourceFile_ = std::make_unique<File>(path);
    sourceFile_->Open(File::kReadBinary);
    const int64_t size = sourceFile_->GetSize();
    if (size < 8) return kBadSource;

    bufferedBytes_ = std::min<uint64_t>(uint64_t(size), kMaxBufferedBytes);
    buffer_.Create(static_cast<uint32_t>(bufferedBytes_ + 2));
    // The entries keep copies of their values, but the header walk reads these bytes
    // throughout, so no flush may take them meanwhile.
    buffer_.SetPurgeLevel(BlockOMemoryBase::kPinned);
    auto* bytes = static_cast<uint8_t*>(buffer_.GetData());
    bytes[bufferedBytes_] = 0;
    bytes[bufferedBytes_ + 1] = 0;
    sourceFile_->Read(bytes, 1, size_t(bufferedBytes_));

    tiffSource_ = CheckByteOrder(bytes);
    return tiffSource_ ? ReadTIFFHeader() : ReadJPEGHeader();
}

bool Exif::IsOpen() const { return sourceFile_ && sourceFile_->IsOpen(); }

void Exif::Close() {
    buffer_.Free();
    bufferedBytes_ = 0;
    tiffHeaderOffset_ = 0;
    std::fill(std::begin(ifdOffsets_), std::end(ifdOffsets_), 0u);
    if (sourceFile_) {
        sourceFile_->Close();
        sourceFile_.reset();
    }
}

bool Exif::CheckByteOrder(const uint8_t* bytes) {
    if (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 0x2A) {
        bigEndianData_ = true;
        swap_ = hostBigEndian_ != 1;
        return true;
    }
    if (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 0x2A && bytes[3] == 0) {
        bigEndianData_ = false;
        swap_ = hostBigEndian_ != 0;
        return true;
    }
    return false;
}

uint64_t Exif::Available() const {
    if (!buffer_.IsAllocated() || bufferedBytes_ < tiffHeaderOffset_) return 0;
    return bufferedBytes_ - tiffHeaderOffset_;
}

const uint8_t* Exif::At(uint64_t offset) const {
    auto* bytes = static_cast<const uint8_t*>(const_cast<BlockOMemory&>(buffer_).GetData());
    return bytes + tiffHeaderOffset_ + offset;
}

uint16_t Exif::Read16(uint64_t offset) const {
    const uint16_t v = Platform::LoadNative16(At(offset));
    return swap_ ? Platform::Swap16(v) : v;
}

uint32_t Exif::Read32(uint64_t offset) const {
    const uint32_t v = Platform::LoadNative32(At(offset));
    return swap_ ? Platform::Swap32(v) : v;
}

int32_t Exif::ReadTIFFHeader() {
    tiffHeaderOffset_ = 0;
    const uint32_t ifd0 = Read32(4);
    if (ifd0 == 0 || ifd0 >= Available()) return kBadSource;
    ifdOffsets_[kIFD0] = ifd0;
    FindPointersInIFD0();
    return 0;
}

int32_t Exif::ReadJPEGHeader() {
    const auto* bytes = static_cast<const uint8_t*>(buffer_.GetData());
    const uint64_t size = bufferedBytes_;
    if (bytes[0] != 0xFF || bytes[1] != 0xD8) return kBadSource;

    uint64_t at = 2;
    while (true) {
        if (at + 4 > size) return kBadSource;
        const uint16_t marker = Platform::LoadBig16(bytes + at);
        if (marker < 0xFF00) return kBadSource;
        switch (marker) {
            case 0xFFC0:
            case 0xFFC4:
            case 0xFFD0:
            case 0xFFD9:
            case 0xFFDA:
            case 0xFFDB:
                return kNoExifBeforeImage;
            default:
                break;
        }
        const uint16_t length = Platform::LoadBig16(bytes + at + 2);
        const uint64_t next = at + 2 + length;
        if (next >= size) return kBadSource;
        if (marker == 0xFFE1 && length >= 6 && std::memcmp(bytes + at + 4, "Exif", 4) == 0) {
            // The TIFF header follows "Exif" 00 00; it needs its 8 bytes inside the segment.
            if (length < 2 + 6 + 8) return kBadSource;
            tiffHeaderOffset_ = at + 10;
            if (!CheckByteOrder(bytes + tiffHeaderOffset_)) return kBadSource;
            break;
        }
        at = next;
    }

    const uint32_t ifd0 = Read32(4);
    if (ifd0 == 0 || ifd0 >= Available()) return kBadSource;
    ifdOffsets_[kIFD0] = ifd0;
    FindPointersInIFD0();
    return 0;
}

void Exif::FindPointersInIFD0() {
    const uint32_t ifd0 = ifdOffsets_[kIFD0];
    if (!Fits(ifd0, 2)) return;
    const uint16_t count = Read16(ifd0);
    if (count == 0 || count > kMaxIFDEntries || !Fits(uint64_t(ifd0) + 2, uint64_t(count) * kEntryBytes)) return;
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(ifd0) + 2 + uint64_t(i) * kEntryBytes;
        const uint16_t tag = Read16(at);
        const uint32_t entryCount = Read32(at + 4);
        const uint32_t value = Read32(at + 8);
        switch (tag) {
            case 34665:
                ifdOffsets_[tiffSource_ ? kTiffExifIFD : kGroup4IFD] = value;
                break;
            case 33424:
                if (tiffSource_) ifdOffsets_[kGroup4IFD] = value;
                break;
            case 34853:
                ifdOffsets_[kGPSIFD] = value;
                break;
            case 330:
                if (tiffSource_) TakeSubIFDs(entryCount, value);
                break;
            default:
                break;
        }
    }
}

void Exif::TakeSubIFDs(uint32_t count, uint32_t value) {
    if (count == 0) return;
    if (count == 1) {
        ifdOffsets_[kSubIFD1] = value;
        return;
    }
    const uint32_t listed = std::min<uint32_t>(count, 3);
    if (!Fits(value, uint64_t(listed) * 4)) return;
    const IfdSlot slots[] = {kSubIFD1, kSubIFD2, kSubIFD3};
    for (uint32_t i = 0; i < listed; ++i) ifdOffsets_[slots[i]] = Read32(uint64_t(value) + 4 * i);
}

// --- reading entries ---------------------------------------------------------------------

int32_t Exif::ReadGroups(int32_t flags) {
    struct Read {
        int32_t flag;
        IfdSlot slot;
    };
    const Read order[] = {{kReadExif, kGroup4IFD},  {kReadTiffExif, kTiffExifIFD}, {kReadIFD0, kIFD0},
                          {kReadSubIFD2, kSubIFD2}, {kReadSubIFD1, kSubIFD1},      {kReadGPS, kGPSIFD}};
    int32_t status = 0;
    for (const Read& r : order) {
        if (!(flags & r.flag) || ifdOffsets_[r.slot] == 0) continue;
        status = ReadIFD(r.slot == kGPSIFD ? kReadGPS : flags, ifdOffsets_[r.slot]);
    }
    if (ifdOffsets_[kUnsetIFD] != 0) status = ReadIFD(flags, ifdOffsets_[kUnsetIFD]);
    if (status != 0) return status;

    if (tiffSource_) ComputeAPEXValues();
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
    read_ = true;
    return 0;
}

int32_t Exif::ReadIFD(int32_t flags, uint32_t offset) {
    if (!Fits(offset, 2)) return kBadIFD;
    const uint16_t count = Read16(offset);
    if (count == 0 || count > kMaxIFDEntries) return kBadIFD;
    const uint64_t first = uint64_t(offset) + 2;
    if (!Fits(first, uint64_t(count) * kEntryBytes)) return kBadIFD;
    endOffset_ = std::max(endOffset_, tiffHeaderOffset_ + first + uint64_t(count) * kEntryBytes + 4);

    for (uint16_t i = 0; i < count; ++i) {
        ExifEntry entry;
        if (ReadEntry(flags, first + uint64_t(i) * kEntryBytes, entry)) entries_.push_back(entry);
    }
    return 0;
}

bool Exif::ReadEntry(int32_t flags, uint64_t at, ExifEntry& entry) {
    const uint16_t tag = Read16(at);
    entry.type = Read16(at + 2);
    entry.count = Read32(at + 4);
    const uint64_t size = TiffValueBytes(entry.type, entry.count);

    const bool wanted = ((flags & kIFD0Group) && IsTagInGroup(tag, kIFD0Group)) ||
                        ((flags & kExifGroup) && IsTagInGroup(tag, kExifGroup)) ||
                        ((flags & kGPSGroup) && IsTagInGroup(tag, kGPSGroup));
    if (!wanted) return false;
    entry.tag = RemapTag(tag);
    if (HasTag(entry.tag)) return false;
    if (size == 0 || size >= kMaxValueBytes) return false;

    if (size > 4) return TakeValueData(Read32(at + 8), size, entry);

    // An inline value: converted unit by unit, left-justified in the field.
    uint8_t field[4];
    std::memcpy(field, At(at + 8), 4);
    if (swap_) {
        if (entry.type == kTiffShort || entry.type == kTiffSShort) Platform::SwapEachElement(field, 4, 2);
        if (entry.type == kTiffLong || entry.type == kTiffSLong) Platform::SwapEachElement(field, 4, 4);
    }
    if (entry.type == kTiffAscii) {
        if (size < 2) return false;
        field[size - 1] = 0;
    }
    entry.value = Platform::LoadNative32(field);
    return true;
}

// Copies a value of more than 4 bytes out of the buffer, converted to machine order. A value
// that the buffered bytes do not hold, or a rational with a zero denominator, is skipped.
bool Exif::TakeValueData(uint32_t offset, uint64_t size, ExifEntry& entry) {
    if (!Fits(offset, size)) return false;
    auto copy = std::make_unique<uint8_t[]>(size_t(size));
    std::memcpy(copy.get(), At(offset), size_t(size));
    endOffset_ = std::max(endOffset_, tiffHeaderOffset_ + offset + size);

    if (swap_) {
        switch (entry.type) {
            case kTiffShort:
            case kTiffSShort:
                Platform::SwapEachElement(copy.get(), size, 2);
                break;
            case kTiffLong:
            case kTiffSLong:
            case kTiffFloat:
            case kTiffRational:
            case kTiffSRational:
                Platform::SwapEachElement(copy.get(), size, 4);
                break;
            case kTiffDouble:
                Platform::SwapEachElement(copy.get(), size, 8);
                break;
            default:
                break;
        }
    }
    if (entry.type == kTiffAscii) copy[size_t(size) - 1] = 0;
    if (IsRational(entry.type)) {
        for (uint32_t i = 0; i < entry.count; ++i)
            if (Platform::LoadNative32(copy.get() + size_t(i) * 8 + 4) == 0) return false;
    }
    entry.value = 0;
    entry.data = copy.get();
    ownedValues_.push_back(std::move(copy));
    return true;
}

int32_t Exif::GetGroup(int32_t group, std::vector<ExifEntry>& list) {
    if (!read_) ReadGroups(group);
    groupList_.clear();
    for (const ExifEntry& e : entries_)
        if (IsTagInGroup(e.tag, group)) groupList_.push_back(e);
    std::stable_sort(groupList_.begin(), groupList_.end(),
                     [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
    list = groupList_;
    return 0;
}

void Exif::ClearEntries() {
    entries_.clear();
    read_ = false;
}

// --- the list ----------------------------------------------------------------------------

bool Exif::HasTag(uint16_t tag) const {
    return std::any_of(entries_.begin(), entries_.end(), [tag](const ExifEntry& e) { return e.tag == tag; });
}

bool Exif::RemoveTag(uint16_t tag) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [tag](const ExifEntry& e) { return e.tag == tag; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

const uint8_t* Exif::Keep(const uint8_t* bytes, size_t size) {
    auto copy = std::make_unique<uint8_t[]>(size);
    std::memcpy(copy.get(), bytes, size);
    ownedValues_.push_back(std::move(copy));
    return ownedValues_.back().get();
}

void Exif::AddIfAbsent(uint16_t tag, uint16_t type, uint32_t count, uint32_t value, const uint8_t* bytes, size_t size) {
    if (HasTag(tag)) return;
    ExifEntry entry{tag, type, count, value, nullptr};
    if (size > 4) {
        if (!bytes) return;
        entry.value = 0;
        entry.data = Keep(bytes, size);
    }
    entries_.push_back(entry);
}

void Exif::SetEntry(const ExifEntry& entry) {
    const uint64_t size = TiffValueBytes(entry.type, entry.count);
    if (size > std::numeric_limits<uint32_t>::max()) return;
    AddIfAbsent(entry.tag, entry.type, entry.count, entry.value, entry.data, size_t(size));
}

void Exif::SetASCII(const std::string& text, uint16_t tag) {
    if (HasTag(tag) || HasTag(RemapTag(tag))) return;
    const size_t count = text.size() + 1;
    if (count <= 4) {
        uint8_t field[4] = {};
        std::memcpy(field, text.data(), text.size());
        AddIfAbsent(tag, kTiffAscii, uint32_t(count), Platform::LoadNative32(field), nullptr, count);
        return;
    }
    AddIfAbsent(tag, kTiffAscii, uint32_t(count), 0, reinterpret_cast<const uint8_t*>(text.c_str()), count);
}

void Exif::SetPixelDimensions(uint32_t width, uint32_t height) {
    AddIfAbsent(40962, kTiffLong, 1, width, nullptr, 4);
    AddIfAbsent(40963, kTiffLong, 1, height, nullptr, 4);
}

void Exif::AddRational(uint16_t tag, uint16_t type, uint32_t numerator, uint32_t denominator) {
    const uint32_t pair[2] = {numerator, denominator};
    AddIfAbsent(tag, type, 1, 0, reinterpret_cast<const uint8_t*>(pair), sizeof pair);
}

void Exif::SetResolution(float x, float y, int32_t unit) {
    AddRational(282, kTiffRational, ScaledNumerator(x, 1000.0, false), 1000);
    AddRational(283, kTiffRational, ScaledNumerator(y, 1000.0, false), 1000);
    AddIfAbsent(296, kTiffLong, 1, uint32_t(unit), nullptr, 4);
}

int32_t Exif::GetEntry(uint16_t tag, ExifEntry* entry) const {
    if (!entry) return kNoEntry;
    const auto it = std::find_if(entries_.begin(), entries_.end(), [tag](const ExifEntry& e) { return e.tag == tag; });
    if (it == entries_.end()) return kNoEntry;
    *entry = *it;
    return 0;
}

int32_t Exif::GetASCII(uint16_t tag, std::string* text) const {
    ExifEntry entry;
    if (!text || GetEntry(tag, &entry) != 0 || entry.count < 2) return kNoEntry;
    if (entry.count < 5) {
        char field[5] = {};
        std::memcpy(field, &entry.value, 4);
        *text = field;
        return 0;
    }
    if (!entry.data) return kNoEntry;
    const auto* bytes = reinterpret_cast<const char*>(entry.data);
    const void* nul = std::memchr(bytes, 0, entry.count);
    *text = std::string(bytes, nul ? static_cast<const char*>(nul) - bytes : entry.count);
    return 0;
}

int32_t Exif::CopyEntry(uint16_t newTag, uint16_t fromTag) {
    if (HasTag(newTag)) return 0;
    ExifEntry entry;
    if (const int32_t status = GetEntry(fromTag, &entry)) return status;
    entry.tag = newTag;
    entries_.push_back(entry);
    return 0;
}

bool Exif::RationalValue(uint16_t tag, double& value) const {
    ExifEntry entry;
    if (GetEntry(tag, &entry) != 0 || !IsRational(entry.type) || !entry.data) return false;
    const uint32_t numerator = Platform::LoadNative32(entry.data);
    const uint32_t denominator = Platform::LoadNative32(entry.data + 4);
    if (denominator == 0) return false;
    value = entry.type == kTiffSRational ? double(int32_t(numerator)) / double(int32_t(denominator))
                                         : double(numerator) / double(denominator);
    return true;
}

int32_t Exif::ComputeAPEXValues() {
    double time = 0, index = 0, fNumber = 0;
    if (!RationalValue(kExposureTime, time) || !RationalValue(kExposureIndex, index) ||
        !RationalValue(kFNumber, fNumber))
        return kNoAPEXData;
    // Logarithms only of positive values: a zero or negative one has no APEX value.
    if (!(time > 0) || !(index > 0) || !(fNumber > 0)) return kNoAPEXData;

    const double tv = -std::log2(time);
    const double av = 2.0 * std::log2(fNumber);
    const double bv = av + tv - std::log2(index * 0.32);
    AddRational(kApertureValue, kTiffRational, ScaledNumerator(av, 1024.0, false), 1024);
    AddRational(kShutterSpeedValue, kTiffSRational, ScaledNumerator(tv, 1024.0, true), 1024);
    AddRational(kBrightnessValue, kTiffSRational, ScaledNumerator(bv, 1024.0, true), 1024);
    return 0;
}

bool Exif::IsGPSUsable() const {
    const uint32_t gps = ifdOffsets_[kGPSIFD];
    if (gps == 0 || !Fits(gps, 2)) return false;
    const uint16_t count = Read16(gps);
    if (count == 0 || count > kMaxIFDEntries || !Fits(uint64_t(gps) + 2, uint64_t(count) * kEntryBytes)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(gps) + 2 + uint64_t(i) * kEntryBytes;
        if (!IsRational(Read16(at + 2))) continue;
        const uint32_t items = Read32(at + 4);
        if (items < 1 || items > 4) return false;
        const uint32_t data = Read32(at + 8);
        if (!Fits(data, uint64_t(items) * 8)) return false;
        for (uint32_t k = 0; k < items; ++k)
            if (Read32(uint64_t(data) + 8 * k + 4) == 0) return false;
    }
    return true;
}

}  // namespace PictavelCore
