// Operations on the bytes of the image's file: the marker scan, the IPTC block of tag 33723
// and its directory entry, the resolution entries, and a few values the classes share.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kXResolutionTag = 282;
constexpr uint16_t kYResolutionTag = 283;
constexpr uint32_t kOwnFirstIfd = 768;  // where the SDK's own TIFF files keep IFD0
constexpr uint32_t kOwnIfdBlockBytes = 256;
constexpr uint32_t kOwnResolutionValue = 248;  // 72/1 in the block: file position 1016
constexpr uint32_t kMaxOwnEntries = 20;
constexpr uint32_t kResolutionBlockBytes = 56;
constexpr uint32_t kMaxPerInch = 10000;
constexpr uint32_t kMaxPerCentimetre = 4000;

uint32_t RoundUpToFour(uint32_t length) { return static_cast<uint32_t>((uint64_t{length} + 3) / 4 * 4); }

}  // namespace

// ---- marker scan -----------------------------------------------------------------------------

SdkStatus SdkImageBase::ParseJpegMarkers(const uint8_t* bytes, uint32_t length, bool examineApp13)
{
    const SdkStatus status = ScanJpegMarkers(bytes, length, examineApp13, markers_);
    jpegOffset_ = markers_.jpegOffset;
    iptc_.dataPosition = markers_.iptcDataPosition;
    iptc_.recordPosition = markers_.iptcRecordPosition;
    return status;
}

// ---- IPTC block ---------------------------------------------------------------------------------

SdkStatus SdkImageBase::LoadIptcBlock(const SdkTiffHeader& header)
{
    if (header.SensingMethodEntryPos != 0) iptc_.alternatePosition = header.SensingMethodEntryPos;
    iptc_.tagsUnordered = header.TagsUnordered;
    iptc_.dataPosition = header.IptcOffset;
    iptc_.recordPosition = header.IptcEntryPos;
    iptc_.length = header.IptcLength;
    iptc_.sizeOnFile = 0;
    iptc_.data.clear();
    if (iptc_.length == 0) return sdk_status::kOk;
    const uint64_t at = uint64_t{jpegOffset_} + iptc_.dataPosition;
    if (iptc_.dataPosition == 0 || at > fileSize_ || iptc_.length > fileSize_ - at) {
        // Data outside the file is no block: a later store appends a new one.
        iptc_.length = 0;
        iptc_.dataPosition = 0;
        return sdk_status::kOk;
    }
    return ReadIptcData(at);
}

SdkStatus SdkImageBase::ReadIptcData(uint64_t at)
{
    try {
        iptc_.data.assign(iptc_.length, 0);
    } catch (const std::bad_alloc&) {
        iptc_.length = 0;
        return sdk_status::kNoMemory;
    }
    if (ReadEntry(iptc_.data.data(), at, iptc_.length) != 0) {
        // An unreadable block counts as none.
        iptc_.data.clear();
        iptc_.length = 0;
        return sdk_status::kOk;
    }
    iptc_.sizeOnFile = iptc_.length;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::GetIptcBlock(SdkIptcExtension* record) const
{
    if (record == nullptr) return sdk_status::kInvalid;
    *record = SdkIptcExtension{};
    record->length = iptc_.length;
    record->flags = iptc_.flags;
    record->data = iptc_.length != 0 && !iptc_.data.empty() ? iptc_.data.data() : nullptr;
    return sdk_status::kOk;
}

// A block that is refused, or whose store fails, leaves the image's block as it was.
SdkStatus SdkImageBase::SetIptcBlock(uint32_t length, const uint8_t* data, uint32_t flags)
{
    if (length != 0 && data == nullptr) return sdk_status::kInvalid;
    if (flags > 3) return sdk_status::kBadFlags;
    const uint32_t size = RoundUpToFour(length);
    const bool same =
        size == iptc_.length &&
        (iptc_.length == 0 || (iptc_.data.size() >= length && std::equal(data, data + length, iptc_.data.begin())));
    if (!same || iptc_.tagsUnordered != 0) {
        if (const SdkStatus status = ReplaceIptcBlock(length, data, size, flags)) return status;
    }
    iptc_.flags = flags;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::ReplaceIptcBlock(uint32_t length, const uint8_t* data, uint32_t size, uint32_t flags)
{
    IptcState kept;
    try {
        kept = iptc_;
        iptc_.length = std::max(iptc_.length, size);
        iptc_.data.assign(iptc_.length, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    if (length != 0) std::copy(data, data + length, iptc_.data.begin());
    if ((flags & 1) != 0) return sdk_status::kOk;
    const SdkStatus status = LiesOnScsiCamera() ? sdk_status::kIptcOnCamera : StoreIptcBlock(size);
    if (status != 0) {
        iptc_ = std::move(kept);
        return status;
    }
    iptc_.tagsUnordered = 0;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::ReadFileSize(uint32_t& size)
{
    SdkSource* source = GetSource();
    if (source == nullptr) return sdk_status::kInvalid;
    if (stagedFile_ != nullptr) {
        size = static_cast<uint32_t>(stagedFile_->size());
        fileSize_ = size;
        return sdk_status::kOk;
    }
    if (const SdkStatus info = source->GetImageInfo(entryIndex_, &size, nullptr, nullptr); info != 0) return info;
    fileSize_ = size;
    return sdk_status::kOk;
}

// A block grown in the middle of the file would overwrite what follows it: it moves to the
// end of the file instead, and its directory entry follows it.
SdkStatus SdkImageBase::WriteIptcBlock()
{
    uint32_t size = 0;
    if (const SdkStatus status = ReadFileSize(size); status != 0) return status;
    SdkSource* source = GetSource();
    const uint64_t fileSize = size;
    const uint64_t at = uint64_t{jpegOffset_} + iptc_.dataPosition;
    const bool endsFile = at + iptc_.sizeOnFile >= fileSize;
    const bool inPlace = iptc_.dataPosition != 0 && at <= fileSize && (iptc_.length <= iptc_.sizeOnFile || endsFile);
    const uint64_t position = inPlace ? at : fileSize;
    if (position + iptc_.length > UINT32_MAX) return sdk_status::kFileCorrupt;
    if (const SdkStatus status = WriteEntry(iptc_.data.data(), position, iptc_.length); status != 0) return status;
    iptc_.dataPosition = static_cast<uint32_t>(position - jpegOffset_);
    iptc_.sizeOnFile = inPlace ? std::max(iptc_.sizeOnFile, iptc_.length) : iptc_.length;
    const uint64_t end = position + iptc_.length;
    if (end > fileSize) {
        fileSize_ = end;
        return source->SetImageSize(entryIndex_, static_cast<uint32_t>(end));
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::StoreIptcBlock(uint32_t newLength)
{
    // A block that would have no directory entry is refused before a byte is written.
    if (iptc_.recordPosition == 0 && iptc_.alternatePosition == 0) {
        if (const SdkStatus status = CheckIptcTagRoom()) return status;
    }
    SdkStatus status = WriteIptcBlock();
    iptc_.length = newLength;
    if (status == 0) {
        if (iptc_.recordPosition != 0) {
            status = UpdateIptcTag(iptc_.dataPosition, iptc_.length);
        } else if (iptc_.alternatePosition != 0) {
            iptc_.recordPosition = iptc_.alternatePosition;
            status = UpdateIptcTag(iptc_.dataPosition, iptc_.length);
        } else {
            status = AddIptcTag(iptc_.dataPosition, iptc_.length);
        }
    }
    if (status == 0) {
        bool changed = false;
        status = RewriteIptcDirectory(0, changed);
    }
    const SdkStatus resolution = WriteResolution();
    return status ? status : resolution;
}

// Tag 33723, type LONG, count (length + 3) / 4, value the data position, in the file's order.
SdkStatus SdkImageBase::MakeIptcTagEntry(uint32_t dataPosition, uint32_t length, uint8_t* entry)
{
    const std::endian order = FileOrder();
    Platform::Store16(entry, kIptcTag, order);
    Platform::Store16(entry + 2, SdkTiffReader::kLong, order);
    Platform::Store32(entry + 4, static_cast<uint32_t>((uint64_t{length} + 3) / 4), order);
    Platform::Store32(entry + 8, dataPosition, order);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::UpdateIptcTag(uint32_t dataPosition, uint32_t length)
{
    uint8_t entry[kTiffEntryBytes];
    if (const SdkStatus status = MakeIptcTagEntry(dataPosition, length, entry)) return status;
    const uint64_t at = uint64_t{jpegOffset_} + iptc_.recordPosition;
    if (at + kTiffEntryBytes > fileSize_) return sdk_status::kFileCorrupt;
    return WriteEntry(entry, at, kTiffEntryBytes);
}

// The own layout: little-endian, IFD0 at 768 in a 256-byte block whose end holds the rational
// 72/1. Any other layout, a full directory or an entry whose value lies in the bytes the new
// entry's rewrite clears is refused.
SdkStatus SdkImageBase::ReadOwnFirstDirectory(uint8_t* block)
{
    const uint32_t count = ifdEntryCounts_[0];
    if (bigEndian_ != 0 || jpegOffset_ != 0 || firstIfdOffset_ != kOwnFirstIfd || count >= kMaxOwnEntries)
        return sdk_status::kDirectoryFull;
    if (const SdkStatus status = ReadEntry(block, kOwnFirstIfd, kOwnIfdBlockBytes); status != 0) return status;
    if (Platform::LoadLittle16(block) != count) return sdk_status::kDirectoryFull;
    const uint32_t clearedFrom = kOwnFirstIfd + 2 + kTiffEntryBytes * count;
    const uint32_t clearedTo = kOwnFirstIfd + kOwnIfdBlockBytes;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = block + 2 + kTiffEntryBytes * k;
        const uint16_t tag = Platform::LoadLittle16(e);
        const uint64_t bytes = uint64_t{Platform::LoadLittle32(e + 4)} * TiffTypeSize(Platform::LoadLittle16(e + 2));
        const uint32_t value = Platform::LoadLittle32(e + 8);
        const bool outOfLine = bytes > 4;
        if (tag == kXResolutionTag || tag == kYResolutionTag || !outOfLine) continue;
        if (value < clearedTo && value + bytes > clearedFrom) return sdk_status::kDirectoryFull;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::CheckIptcTagRoom()
{
    uint8_t block[kOwnIfdBlockBytes];
    return ReadOwnFirstDirectory(block);
}

// Appends the 33723 entry to IFD0 of the own layout, keeping the link behind it.
SdkStatus SdkImageBase::AddIptcTag(uint32_t dataPosition, uint32_t length)
{
    uint8_t block[kOwnIfdBlockBytes];
    if (const SdkStatus status = ReadOwnFirstDirectory(block); status != 0) return status;
    const uint32_t count = ifdEntryCounts_[0];
    const uint32_t end = 2 + kTiffEntryBytes * count;
    uint8_t link[4];
    std::memcpy(link, block + end, sizeof link);
    std::memset(block + end, 0, sizeof block - end);
    Platform::StoreLittle32(block + kOwnResolutionValue, 72);
    Platform::StoreLittle32(block + kOwnResolutionValue + 4, 1);
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* e = block + 2 + kTiffEntryBytes * k;
        const uint16_t tag = Platform::LoadLittle16(e);
        if (tag == kXResolutionTag || tag == kYResolutionTag)
            Platform::StoreLittle32(e + 8, kOwnFirstIfd + kOwnResolutionValue);
    }
    if (const SdkStatus status = MakeIptcTagEntry(dataPosition, length, block + end)) return status;
    std::memcpy(block + end + kTiffEntryBytes, link, sizeof link);
    Platform::StoreLittle16(block, static_cast<uint16_t>(count + 1));
    if (const SdkStatus status = WriteEntry(block, kOwnFirstIfd, sizeof block); status != 0) return status;
    ifdEntryCounts_[0] = static_cast<uint16_t>(count + 1);
    iptc_.recordPosition = kOwnFirstIfd + end;
    return sdk_status::kOk;
}

// Puts the entries of directory k in tag order (a replaced entry may have broken it) and
// writes the directory back when that changed anything.
SdkStatus SdkImageBase::RewriteIptcDirectory(int32_t directory, bool& changed)
{
    changed = false;
    if (directory < 0 || static_cast<size_t>(directory) >= ifdOffsets_.size()) return sdk_status::kInvalid;
    const uint32_t ifd = ifdOffsets_[static_cast<size_t>(directory)];
    const uint16_t count = ifdEntryCounts_[static_cast<size_t>(directory)];
    const uint64_t blockBytes = 2 + uint64_t{kTiffEntryBytes} * count + 4;
    const uint64_t needed = uint64_t{jpegOffset_} + ifd + blockBytes;
    if (ifd == 0 || needed > fileSize_) return sdk_status::kFileCorrupt;
    std::vector<uint8_t> head;
    try {
        head.assign(static_cast<size_t>(needed), 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kInvalid;
    }
    if (const SdkStatus status = ReadEntry(head.data(), 0, needed); status != 0) return status;
    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = reader.CheckHeader(head.data() + jpegOffset_, needed - jpegOffset_, firstIfd);
        status != 0)
        return status;
    uint8_t* block = head.data() + jpegOffset_ + ifd;
    uint16_t newCount = count;
    uint32_t position = 0;
    if (const SdkStatus status =
            reader.SortIfdEntries(block, static_cast<size_t>(blockBytes), changed, newCount, kIptcTag, position);
        status != 0)
        return status;
    if (!changed) return sdk_status::kOk;
    ifdEntryCounts_[static_cast<size_t>(directory)] = newCount;
    if (position != 0) iptc_.recordPosition = ifd + position;
    return WriteEntry(block, uint64_t{jpegOffset_} + ifd, blockBytes);
}

// ---- resolution -----------------------------------------------------------------------------------

SdkStatus SdkImageBase::LoadResolution()
{
    const SdkResolutionInfo& e = resolution_.entries;
    const auto xNumerator = static_cast<uint32_t>(e.XResolution[0]);
    const auto xDenominator = static_cast<uint32_t>(e.XResolution[1]);
    ResolutionSetting file;
    file.origin = xDenominator == 100 ? 1 : xDenominator == 1000 ? 2 : 0;
    file.unit = e.ResolutionUnitPos != 0 ? e.ResolutionUnit - 1 : static_cast<uint32_t>(e.YResolution[1]);
    if (file.unit != 1 && file.unit != 2) {
        file.origin = 0;
        file.unit = 1;
    }
    if (xDenominator != 0) {
        // The rounded value is held against the limits, so that the largest value a caller
        // may set and save reads back as itself.
        const uint64_t v = (uint64_t{xNumerator} * 2 + xDenominator) / (uint64_t{xDenominator} * 2);
        const uint64_t limit = file.unit == 1 ? kMaxPerInch : kMaxPerCentimetre;
        if (v > limit || v < 1)
            file.origin = 0;
        else
            file.value = static_cast<uint16_t>(v);
    } else {
        file.origin = 0;
    }
    if (file.origin == 0) file = ResolutionSetting{};
    resolution_.file = file;
    resolution_.current = file;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::GetResolution(SdkResolutionExtension* record) const
{
    if (record == nullptr) return sdk_status::kInvalid;
    *record = {resolution_.current.value, resolution_.current.unit, resolution_.current.origin};
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::SetResolution(const SdkResolutionExtension& record)
{
    if (record.unit != 1 && record.unit != 2) return sdk_status::kBadResolutionUnit;
    const uint32_t limit = record.unit == 1 ? kMaxPerInch : kMaxPerCentimetre;
    if (record.value == 0 || record.value > limit) return sdk_status::kBadResolutionValue;
    resolution_.current = {static_cast<uint16_t>(record.value), record.unit, 2};
    const ResolutionSetting& file = resolution_.file;
    resolution_.changed = !(file.unit == record.unit && file.value == record.value && file.origin == 2);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::BuildResolutionEntries(uint8_t* block) const
{
    const std::endian order = FileOrder();
    const ResolutionSetting& r = resolution_.current;
    std::memset(block, 0, kResolutionBlockBytes);
    Platform::Store16(block + 4, static_cast<uint16_t>(r.unit + 1), order);
    Platform::Store32(block + 36, uint32_t{r.value} * 1000, order);
    Platform::Store32(block + 40, 1000, order);
    Platform::Store32(block + 44, r.unit == 1 ? r.value : 2u * r.value, order);
    Platform::Store32(block + 48, r.unit == 1 ? 1 : 2, order);
    return sdk_status::kOk;
}

// Without entries to write into there is nothing to rewrite: the setting cannot be kept.
SdkStatus SdkImageBase::WriteResolution()
{
    if (!resolution_.changed) return sdk_status::kOk;
    if (LiesOnScsiCamera()) {
        const SdkStatus status = WriteResolutionToHeader();
        if (status != 0) resolution_.current = resolution_.file;
        return status;
    }
    const SdkResolutionInfo& e = resolution_.entries;
    const uint64_t x = uint64_t{jpegOffset_} + e.XResolutionOffset;
    const uint64_t y = uint64_t{jpegOffset_} + e.YResolutionOffset;
    const uint64_t unit = uint64_t{jpegOffset_} + e.ResolutionUnitPos;
    SdkStatus status = sdk_status::kOk;
    if (e.XResolutionOffset == 0 || e.YResolutionOffset == 0)
        status = sdk_status::kTagNotFound;
    else if (x + 8 > fileSize_ || y + 8 > fileSize_ || (e.ResolutionUnitPos != 0 && unit + 2 > fileSize_))
        status = sdk_status::kFileCorrupt;
    uint8_t block[kResolutionBlockBytes];
    if (status == 0) status = BuildResolutionEntries(block);
    if (status == 0) status = WriteEntry(block + 36, x, 8);
    if (status == 0) status = WriteEntry(block + 44, y, 8);
    if (status == 0 && e.ResolutionUnitPos != 0) status = WriteEntry(block + 4, unit, 2);
    if (status != 0) {
        resolution_.current = resolution_.file;
        return status;
    }
    resolution_.changed = false;
    resolution_.file = resolution_.current;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::WriteResolutionToHeader()
{
    if (!resolution_.changed) return sdk_status::kOk;
    if (info_.family != 0) return sdk_status::kHeaderOfOtherFamily;
    std::vector<uint8_t> head;
    uint32_t valid = 0;
    if (const SdkStatus status = ReadFileHead(head, kHeaderRewriteBytes, valid); status != 0) return status;
    const SdkResolutionInfo& e = resolution_.entries;
    if (e.XResolutionOffset == 0 || e.YResolutionOffset == 0) return sdk_status::kTagNotFound;
    const auto fits = [&](uint64_t at, uint64_t bytes) { return at + bytes <= valid; };
    if (!fits(e.XResolutionOffset, 8) || !fits(e.YResolutionOffset, 8) ||
        (e.ResolutionUnitPos != 0 && !fits(e.ResolutionUnitPos, 2)))
        return sdk_status::kFileCorrupt;
    uint8_t block[kResolutionBlockBytes];
    if (const SdkStatus status = BuildResolutionEntries(block)) return status;
    std::memcpy(head.data() + e.XResolutionOffset, block + 36, 8);
    std::memcpy(head.data() + e.YResolutionOffset, block + 44, 8);
    if (e.ResolutionUnitPos != 0) std::memcpy(head.data() + e.ResolutionUnitPos, block + 4, 2);
    if (const SdkStatus status = WriteEntry(head.data(), 0, valid); status != 0) return status;
    resolution_.changed = false;
    resolution_.file = resolution_.current;
    return sdk_status::kOk;
}

// ---- shared values -----------------------------------------------------------------------------------

SdkStatus SdkImageBase::SetWhiteBalancePreset(int32_t preset)
{
    const int32_t stored = preset >= 1 && preset <= 3 ? preset : 0;
    wbPresets_ = {stored, stored, stored};
    return sdk_status::kOk;
}

bool SdkImageBase::CheckExposureRange(double& value) const
{
    if (value >= -2.0 && value <= 2.0) return true;
    if (value >= -2.05 && value < -2.0) {
        value = -2.0;
        return true;
    }
    if (value > 2.0 && value <= 2.05) {
        value = 2.0;
        return true;
    }
    value = 0.0;
    return false;
}

SdkStatus SdkImageBase::GetFileDateTime(int64_t* seconds)
{
    SdkSource* source = GetSource();
    if (source == nullptr || seconds == nullptr) return sdk_status::kInvalid;
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    if (const SdkStatus status = source->GetImageInfo(entryIndex_, &size, &date, &time)) return status;
    DosDateTimeToTime(date, time, *seconds);
    return sdk_status::kOk;
}

void SdkImageBase::GetSharpenTriple(int32_t level, int32_t* triple) const
{
    if (triple == nullptr) return;
    const int band = level < 16 ? 0 : level < 50 ? 1 : level < 83 ? 2 : 3;
    std::copy(sharpenTriples_[band], sharpenTriples_[band] + 3, triple);
}

int32_t SdkImageBase::ReduceOutputType(int32_t type) const
{
    if (info_.colorFlag != 0) return type;
    switch (type) {
    case output_type::kGray8:
    case output_type::kGray16:
    case output_type::kCameraGray8:
    case output_type::kCameraGray16:
        return type;
    case output_type::kRgb16:
    case output_type::kXrgb16:
    case output_type::kBgr16:
    case output_type::kBgrx16:
        return output_type::kGray16;
    case output_type::kCameraRgb8:
        return output_type::kCameraGray8;
    case output_type::kCameraRgb12:
        return output_type::kCameraGray16;
    default:
        return output_type::kGray8;
    }
}

SdkStatus SdkImageBase::DivideRationalTriple(const uint32_t* rationals, uint16_t* out)
{
    if (rationals == nullptr || out == nullptr) return sdk_status::kInvalid;
    for (int i = 0; i < 3; ++i) {
        if (rationals[2 * i + 1] == 0) return sdk_status::kZeroDenominator;
    }
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint16_t>(rationals[2 * i] / rationals[2 * i + 1]);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::SetPipelineRecord(PipelineParam code, const RationalMatrix& record)
{
    if (!pipeline_) return sdk_status::kInvalid;
    switch (code) {
    case PipelineParam::ColorBlockA:
        return pipeline_->Set<PipelineParam::ColorBlockA>(record);
    case PipelineParam::BalanceMatrixA:
        return pipeline_->Set<PipelineParam::BalanceMatrixA>(record);
    case PipelineParam::BalanceMatrixB:
        return pipeline_->Set<PipelineParam::BalanceMatrixB>(record);
    case PipelineParam::ColorBlockB:
        return pipeline_->Set<PipelineParam::ColorBlockB>(record);
    default:
        return sdk_status::kInvalid;
    }
}

}  // namespace TethrixSdk
