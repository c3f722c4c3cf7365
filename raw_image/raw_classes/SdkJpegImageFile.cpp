// The JPEG image's writes into its file: the IPTC record and the resolution, which a JPEG file
// states in its TIFF entries, its JFIF header, an APP8 segment and the Photoshop APP13 segment;
// the saved settings block and the camera value of extension 3 (tag 1002).
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/formats/PhotoshopBlock.h"
#include "raw_image/raw_classes/SdkJpegImage.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr SdkStatus kBusy{0x1F0000};  // the card's answer to a write it cannot take yet
constexpr int32_t kWriteAttempts = 50;
constexpr uint32_t kBusyWaitMs = 200;
constexpr uint32_t kApp1HeadBytes = 10;  // marker, length and "Exif\0\0" in front of the TIFF
constexpr uint32_t kJfifUnitAt = 11;     // unit, X density, Y density behind the APP0 marker
constexpr uint32_t kApp8IFormBytes = 34;
constexpr uint32_t kApp8OtherFormBytes = 30;
constexpr uint8_t kApp8IFormMark = 'I';
constexpr uint32_t kStoredSettingsCapability = 0x02;

}  // namespace

// ---- IPTC record ---------------------------------------------------------------------------------

// The record is the first resource of the APP13 segment the marker scan found; its positions are
// file positions.
SdkStatus SdkJpegImage::LoadIptcBlock(const SdkTiffHeader&)
{
    iptc_.tagsUnordered = 0;
    iptc_.alternatePosition = 0;
    iptc_.dataPosition = markers_.iptcDataPosition;
    iptc_.recordPosition = markers_.iptcRecordPosition;
    iptc_.length = markers_.iptcRecordPosition != 0 ? markers_.firstResourceSize : 0;
    iptc_.sizeOnFile = 0;
    iptc_.data.clear();
    if (iptc_.length == 0) return sdk_status::kOk;
    const uint64_t at = iptc_.dataPosition;
    if (at > fileSize_ || iptc_.length > fileSize_ - at) {
        iptc_.length = 0;
        return sdk_status::kOk;
    }
    return ReadIptcData(at);
}

SdkStatus SdkJpegImage::StoreIptcBlock(uint32_t newLength)
{
    iptc_.length = newLength;
    return WritePhotoshopBlock(true);
}

// ---- resolution ------------------------------------------------------------------------------------

SdkStatus SdkJpegImage::WriteResolution()
{
    return markers_.app13Position != 0 ? UpdateResolution(true) : WritePhotoshopBlock(false);
}

SdkStatus SdkJpegImage::UpdateResolution(bool withResource)
{
    const SdkStatus status = SdkImageBase::WriteResolution();
    const ResolutionSetting& r = resolution_.current;
    if (status != 0 || (r.unit == writtenUnit_ && r.value == writtenDensity_)) return status;
    SdkStatus written = WriteJfifDensity();
    if (written == 0) written = WriteApp8Resolution();
    if (written == 0 && withResource) written = WriteResolutionResource();
    if (written == 0) {
        writtenUnit_ = static_cast<uint16_t>(r.unit);
        writtenDensity_ = r.value;
    }
    return written;
}

// Only a JFIF APP0 of 16 bytes or more has its unit and densities at the fixed places.
SdkStatus SdkJpegImage::WriteJfifDensity()
{
    if (markers_.app0Position == 0) return sdk_status::kOk;
    const ResolutionSetting& r = resolution_.current;
    uint8_t fields[5] = {static_cast<uint8_t>(r.unit)};
    Platform::StoreBig16(fields + 1, r.value);
    Platform::StoreBig16(fields + 3, r.value);
    return WriteFileValue(uint64_t{markers_.app0Position} + kJfifUnitAt, fields, sizeof fields);
}

// A segment too short to hold the fields of its form is left as it is.
SdkStatus SdkJpegImage::WriteApp8Resolution()
{
    if (markers_.app8Position == 0) return sdk_status::kOk;
    const uint32_t length = markers_.app8Length + 2;
    std::vector<uint8_t> segment;
    try {
        segment.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    if (const SdkStatus status = ReadEntry(segment.data(), markers_.app8Position, length); status != 0) return status;
    const ResolutionSetting& r = resolution_.current;
    const auto unit = static_cast<uint8_t>(r.unit);
    if (length > 6 && segment[6] == kApp8IFormMark) {
        if (length < kApp8IFormBytes) return sdk_status::kOk;
        segment[29] = unit;
        Platform::StoreBig16(&segment[30], r.value);
        Platform::StoreBig16(&segment[32], r.value);
    } else {
        if (length < kApp8OtherFormBytes) return sdk_status::kOk;
        segment[13] = unit;
        Platform::StoreBig16(&segment[24], r.value);
        Platform::StoreBig16(&segment[28], r.value);
    }
    return WriteFileValue(markers_.app8Position, segment.data(), length);
}

SdkStatus SdkJpegImage::WriteResolutionResource()
{
    if (markers_.resolutionInfoPosition == 0) return sdk_status::kOk;
    const SdkResolutionExtension record{resolution_.current.value, resolution_.current.unit,
                                        resolution_.current.origin};
    uint8_t data[photoshop_block::kResolutionDataBytes];
    if (const SdkStatus status = BuildResolutionData(&record, data); status != 0) return status;
    return WriteFileValue(markers_.resolutionInfoPosition, data, sizeof data);
}

// ---- the APP13 segment ------------------------------------------------------------------------------

// The file becomes [0, P) + block + [P + old size, S): whatever lies between the old segment and
// the APP1 segment stays. The new file is composed whole in memory, its resolution entries
// included, and handed to the source in one step: a full disk or a kill leaves the old file as
// it was, never a file cut off half way.
SdkStatus SdkJpegImage::WritePhotoshopBlock(bool sameSizeShortcut, const std::function<SdkStatus()>& alsoWrite)
{
    uint32_t size = 0;
    if (const SdkStatus status = ReadFileSize(size); status != 0) return status;
    SdkSource* source = GetSource();
    const bool hasSegment = markers_.app13Position != 0;
    const uint64_t at =
        hasSegment ? markers_.app13Position : (jpegOffset_ >= kApp1HeadBytes ? jpegOffset_ - kApp1HeadBytes : 0);
    const uint64_t oldSize = hasSegment ? markers_.app13LengthPlus2 : 0;
    if (at == 0 || at + oldSize > size) return MapStatus(sdk_status::kFileCorrupt);

    const SdkResolutionExtension record{resolution_.current.value, resolution_.current.unit,
                                        resolution_.current.origin};
    std::vector<uint8_t> block;
    const uint8_t* iptc = iptc_.length != 0 && iptc_.data.size() >= iptc_.length ? iptc_.data.data() : nullptr;
    if (const SdkStatus status = BuildPhotoshopBlock(iptc, iptc != nullptr ? iptc_.length : 0, &record, block);
        status != 0)
        return status;

    std::vector<uint8_t> file;
    std::vector<uint8_t> rewritten;
    try {
        file.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    if (const SdkStatus status = ReadEntry(file.data(), 0, size); status != 0) return status;
    try {
        rewritten.reserve(size + block.size());
        rewritten.assign(file.begin(), file.begin() + static_cast<ptrdiff_t>(at));
        rewritten.insert(rewritten.end(), block.begin(), block.end());
        rewritten.insert(rewritten.end(), file.begin() + static_cast<ptrdiff_t>(at + oldSize), file.end());
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    const uint64_t newSize = rewritten.size();
    if (newSize > UINT32_MAX) return MapStatus(sdk_status::kFileCorrupt);

    const FileLayout kept = KeepFileLayout();
    SdkStatus status = ComposeRewrite(rewritten, static_cast<uint32_t>(at), static_cast<uint32_t>(oldSize),
                                      static_cast<uint32_t>(block.size()), alsoWrite);
    if (status == 0) {
        // Where the file is rewritten in place (a camera's), only what changed is written: the
        // block alone when it keeps the old size, else everything from the first change on.
        const auto common = static_cast<ptrdiff_t>(std::min(file.size(), rewritten.size()));
        const auto differs = std::mismatch(file.begin(), file.begin() + common, rewritten.begin());
        SdkImageRewrite rewrite;
        rewrite.bytes = rewritten.data();
        rewrite.size = static_cast<uint32_t>(newSize);
        rewrite.oldSize = size;
        rewrite.firstChanged = static_cast<uint32_t>(differs.first - file.begin());
        rewrite.endChanged = rewrite.size;
        if (newSize == size && sameSizeShortcut) {
            while (rewrite.endChanged > rewrite.firstChanged &&
                   file[rewrite.endChanged - 1] == rewritten[rewrite.endChanged - 1])
                --rewrite.endChanged;
        }
        if (newSize != size || rewrite.firstChanged != newSize) {
            status = source->ReplaceImageData(entryIndex_, rewrite);
            // A new file in place whose folder could not be flushed stays: the image follows it.
            if (rewrite.landed) return status;
        }
    }
    if (status != 0) RestoreFileLayout(kept);
    return status;
}

SdkStatus SdkJpegImage::ComposeRewrite(std::vector<uint8_t>& rewritten, uint32_t at, uint32_t oldSize,
                                       uint32_t blockSize, const std::function<SdkStatus()>& alsoWrite)
{
    stagedFile_ = &rewritten;
    fileSize_ = rewritten.size();
    SdkStatus status =
        ShiftFilePositions(at + oldSize, static_cast<int64_t>(blockSize) - static_cast<int64_t>(oldSize));
    if (status == 0) {
        status = ParseJpegMarkers(rewritten.data(), static_cast<uint32_t>(rewritten.size()), true);
        if (status != 0) status = MapStatus(status);
    }
    if (status == 0) {
        iptc_.sizeOnFile = iptc_.length;  // the marker scan gave the record its new positions
        if (alsoWrite) status = alsoWrite();
    }
    if (status == 0) status = UpdateResolution(false);
    stagedFile_ = nullptr;
    return status;
}

SdkJpegImage::FileLayout SdkJpegImage::KeepFileLayout() const
{
    FileLayout kept;
    kept.markers = markers_;
    kept.jpegOffset = jpegOffset_;
    kept.fileSize = fileSize_;
    kept.iptc = iptc_;
    kept.resolution = resolution_;
    kept.descriptionPosition = descriptionPosition_;
    kept.extension3Position = capture_.extension3Position;
    kept.settingsBlockPosition = settingsBlockPosition_;
    kept.rawOffset = rawGeometry_.offset;
    kept.rawSavedOffset = rawGeometrySaved_.offset;
    kept.writtenUnit = writtenUnit_;
    kept.writtenDensity = writtenDensity_;
    return kept;
}

void SdkJpegImage::RestoreFileLayout(const FileLayout& kept)
{
    markers_ = kept.markers;
    jpegOffset_ = kept.jpegOffset;
    fileSize_ = kept.fileSize;
    iptc_ = kept.iptc;
    resolution_ = kept.resolution;
    descriptionPosition_ = kept.descriptionPosition;
    capture_.extension3Position = kept.extension3Position;
    settingsBlockPosition_ = kept.settingsBlockPosition;
    rawGeometry_.offset = kept.rawOffset;
    rawGeometrySaved_.offset = kept.rawSavedOffset;
    writtenUnit_ = kept.writtenUnit;
    writtenDensity_ = kept.writtenDensity;
    if (!pipeline_) return;
    // The raster was let go when the positions moved; it is read again from the old ones.
    sdk_status::Ignore(pipeline_->Set<PipelineParam::RasterLeadBytes>(rawGeometry_.offset),
                       "the offset was set before and is set back");
    pipeline_->ReleaseRaster();
}

SdkStatus SdkJpegImage::ShiftFilePositions(uint32_t at, int64_t delta)
{
    if (delta == 0) return sdk_status::kOk;
    const auto shift = [&](uint32_t& position) {
        if (position != 0 && position >= at) position = static_cast<uint32_t>(static_cast<int64_t>(position) + delta);
    };
    shift(descriptionPosition_);
    shift(capture_.extension3Position);
    shift(settingsBlockPosition_);
    shift(rawGeometry_.offset);
    shift(rawGeometrySaved_.offset);
    if (!pipeline_) return sdk_status::kOk;
    const SdkStatus status = pipeline_->Set<PipelineParam::RasterLeadBytes>(rawGeometry_.offset);
    pipeline_->ReleaseRaster();
    return status;
}

// ---- settings block and camera values ----------------------------------------------------------------

SdkStatus SdkJpegImage::WriteFileValue(uint64_t position, const void* bytes, uint32_t length)
{
    SdkStatus status = sdk_status::kOk;
    for (int32_t attempt = 0; attempt < kWriteAttempts; ++attempt) {
        if (attempt > 0) BusyWaitMs(kBusyWaitMs);
        status = WriteEntry(bytes, position, length);
        if (status != kBusy) break;
    }
    return status;
}

SdkStatus SdkJpegImage::WriteExtension3Value(int32_t value)
{
    if (capture_.extension3Position == 0) return sdk_status::kTagNotFound;
    if ((capture_.extension3Value == 0) == (value == 0)) return sdk_status::kOk;
    uint8_t bytes[4];
    Platform::Store32(bytes, static_cast<uint32_t>(value), FileOrder());
    const SdkStatus status = WriteFileValue(capture_.extension3Position, bytes, sizeof bytes);
    if (status == 0) capture_.extension3Value = value;
    return status;
}

// The settings as the camera's record holds them; the file's block is rewritten only when they
// changed, the resolution entries follow.
SdkStatus SdkJpegImage::SaveProcessParameters()
{
    std::array<uint8_t, kSettingsBlockBytes> block{};
    block[1] = 3;
    block[2] = static_cast<uint8_t>(info_.outputType);
    block[3] = static_cast<uint8_t>(balance_.illuminant == 0 ? 9 : balance_.preset);
    for (int i = 0; i < 3; ++i)
        Platform::StoreBig16(block.data() + 4 + 2 * i, balance_.valuesMode == 0 ? 0x7FFF : balance_.values[i]);
    Platform::StoreBig16(block.data() + 10, static_cast<uint16_t>(std::max(RotationDegrees(), 0)));
    Platform::StoreBig16(block.data() + 12, outputWindow_.x);
    Platform::StoreBig16(block.data() + 14, outputWindow_.y);
    Platform::StoreBig16(block.data() + 16, outputWindow_.width);
    Platform::StoreBig16(block.data() + 18, outputWindow_.height);
    int32_t width = 0, height = 0;
    NetFrame(width, height);
    Platform::StoreBig16(block.data() + 20, static_cast<uint16_t>(width));
    Platform::StoreBig16(block.data() + 22, static_cast<uint16_t>(height));
    block[24] = static_cast<uint8_t>(rawGeometry_.top);
    block[25] = static_cast<uint8_t>(rawGeometry_.left);
    uint32_t sum = 0;
    for (size_t i = 1; i < block.size(); ++i) sum += block[i];
    block[0] = static_cast<uint8_t>(sum);
    if (block == settingsBlock_) return WriteResolution();
    if (settingsBlockPosition_ == 0) return sdk_status::kNoProcessBlock;
    const auto writeBlock = [&] { return WriteFileValue(settingsBlockPosition_, block.data(), kSettingsBlockBytes); };
    // Without an APP13 segment the resolution write rewrites the whole file: the block goes into
    // that rewrite, so that the file changes in one step.
    const bool wholeRewrite = markers_.app13Position == 0;
    const SdkStatus status = wholeRewrite ? WritePhotoshopBlock(false, writeBlock) : writeBlock();
    if (status != 0) return status;
    settingsBlock_ = block;
    SetCapabilityBits(kStoredSettingsCapability, true);
    return wholeRewrite ? sdk_status::kOk : WriteResolution();
}

}  // namespace TethrixSdk
