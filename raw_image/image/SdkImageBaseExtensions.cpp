// Extension and hidden values: the numbered values a caller reads and sets through
// DCGetExtension, DCSetExtension, DCGetHidden and DCSetHidden.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kTagLookupBytes = 49152;
constexpr int32_t kFirstUnknownHidden = 20;
constexpr int32_t kFeatureOff = 0;
constexpr int32_t kFeatureOn = 100;

float FloatOfBits(uintptr_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

void SwapBytes(uint8_t* bytes, size_t length, size_t width)
{
    for (size_t at = 0; at + width <= length; at += width) std::reverse(bytes + at, bytes + at + width);
}

}  // namespace

SdkStatus SdkImageBase::GetExtension(int32_t id, void* record)
{
    if (record == nullptr) return sdk_status::kInvalid;
    switch (id) {
    case 19:
    case 21:
        *static_cast<int32_t*>(record) = saturationMode_;
        return sdk_status::kOk;
    case 20:
        return GetWhiteBalanceMode(static_cast<SdkWhiteBalanceModeExtension*>(record));
    case 22:
        return GetSharpening(static_cast<SdkSharpeningExtension*>(record));
    case 23:
        *static_cast<SdkFeatureExtension*>(record) = {feature23Value_, feature23Level_ != 0 ? 1 : 0, 0};
        return sdk_status::kOk;
    case 25:
        return GetExposure(static_cast<SdkExposureExtension*>(record));
    case 26:
        return GetIptcBlock(static_cast<SdkIptcExtension*>(record));
    case 27:
        *static_cast<int32_t*>(record) = lookTable_.CountLooks(false, info_.colorFlag != 0);
        return sdk_status::kOk;
    case 28: {
        auto* out = static_cast<SdkLookNameExtension*>(record);
        SdkLookName name;
        name.look = out->look;
        const SdkStatus status = lookTable_.GetLookName(name, false, info_.colorFlag != 0);
        *out = {name.look, name.length, 0, name.valid, name.name};
        return status;
    }
    case 29:
        return GetResolution(static_cast<SdkResolutionExtension*>(record));
    case 30:
        *static_cast<int32_t*>(record) = wbPresets_[0];
        return sdk_status::kOk;
    case 32:
        return GetFileDateTime(static_cast<int64_t*>(record));
    case 37: {
        static constexpr uint16_t kVersionValues[5] = {2, 1, 2, 0, 28};
        std::memcpy(record, kVersionValues, sizeof kVersionValues);
        return sdk_status::kOk;
    }
    default:
        return sdk_status::kNoSuchExtension;
    }
}

SdkStatus SdkImageBase::SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                                     uintptr_t value5)
{
    switch (id) {
    case 19:
    case 21:
        return SetSaturationMode(static_cast<int32_t>(value1));
    case 20:
        return SetWhiteBalanceMode(static_cast<int32_t>(value1), static_cast<int32_t>(value2),
                                   static_cast<int32_t>(value3), static_cast<uint32_t>(value4),
                                   static_cast<uint16_t>(value5));
    case 22:
        return SetSharpening(static_cast<int32_t>(value1), static_cast<int32_t>(value2));
    case 23: {
        const auto value = static_cast<int32_t>(value1);
        uint16_t level = 0;
        if (value == kFeatureOn) {
            if (feature23Level_ == 0) return sdk_status::kFeatureLevelMissing;
            level = static_cast<uint16_t>(feature23Level_);
        } else if (value != kFeatureOff) {
            return sdk_status::kValueOutOfRange;
        }
        if (!pipeline_) return sdk_status::kInvalid;
        const SdkStatus status = pipeline_->Set<PipelineParam::NoiseLevel>(level);
        if (status == 0) {
            feature23Value_ = value;
            feature23Second_ = static_cast<int32_t>(value2);
        }
        return status;
    }
    case 25:
        return SetExposure(FloatOfBits(value1));
    case 26:
        return SetIptcBlock(static_cast<uint32_t>(value1), reinterpret_cast<const uint8_t*>(value2),
                            static_cast<uint32_t>(value3));
    case 29:
        return SetResolution(
            {static_cast<uint32_t>(value1), static_cast<uint32_t>(value2), static_cast<uint32_t>(value3)});
    default:
        return sdk_status::kNoSuchExtension;
    }
}

SdkStatus SdkImageBase::GetHidden(int32_t id, void* value)
{
    if (value == nullptr) return sdk_status::kInvalid;
    switch (id) {
    case 4:
        if (!tagValues_.empty()) std::memcpy(value, tagValues_.data(), tagValues_.size() * sizeof(uint16_t));
        return sdk_status::kOk;
    case 10: {
        auto* lookup = static_cast<SdkTagLookupHidden*>(value);
        std::vector<uint8_t> head;
        uint32_t valid = 0;
        if (const SdkStatus status = ReadFileHead(head, kTagLookupBytes, valid); status != 0) return status;
        SdkTiffReader reader;
        uint32_t firstIfd = 0;
        const size_t tiffBytes = valid > jpegOffset_ ? valid - jpegOffset_ : 0;
        if (const SdkStatus status = reader.CheckHeader(head.data() + jpegOffset_, tiffBytes, firstIfd); status != 0)
            return status;
        SdkTiffEntry entry;
        uint32_t position = 0;
        const SdkStatus status = reader.FindTag(head.data() + jpegOffset_, tiffBytes, firstIfd,
                                                static_cast<uint16_t>(lookup->tag), 0, 15, entry, position);
        if (status != 0) return status;
        const uint32_t typeSize = TiffTypeSize(entry.type);
        const uint64_t bytes = uint64_t{entry.count} * typeSize;
        *lookup = {entry.tag,   entry.type,
                   entry.count, bytes > 4 ? entry.value + jpegOffset_ : entry.value,
                   typeSize,    static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))};
        return sdk_status::kOk;
    }
    case 11:
    case 14: {
        uint32_t words[3];
        std::memcpy(words, value, id == 14 ? 12 : 8);
        if (id == 14 && TiffTypeSize(static_cast<uint16_t>(words[2])) == 0) return sdk_status::kUnknownTiffType;
        if (const SdkStatus status = ReadFileBytes(value, words[0], words[1]); status != 0) return status;
        if (id == 14 && bigEndian_ != 0) {
            const uint16_t type = static_cast<uint16_t>(words[2]);
            const size_t width = type == 3 || type == 8 ? 2 : TiffTypeSize(type) >= 4 ? 4 : 1;
            SwapBytes(static_cast<uint8_t*>(value), words[1], width);
        }
        return sdk_status::kOk;
    }
    case 16: {
        SdkRawDataHidden record{};
        record.rawOffset = rawGeometry_.offset;
        record.bytesPerSample = rawGeometry_.bytesPerSample;
        record.rawWidth = rawGeometry_.width;
        record.rawHeight = rawGeometry_.height;
        record.secondPlaneOffset = thumbnailStrips_[2];
        record.renderWords[0] = renderRecord_.words[0];
        record.renderWords[1] = renderRecord_.words[1];
        record.entryWord = static_cast<uint32_t>(std::min<uint64_t>(fileSize_, UINT32_MAX));
        record.raster = renderRecord_.raster;
        record.thumbnail = thumbnail_.empty() ? nullptr : thumbnail_.data();
        std::memcpy(value, &record, sizeof record);
        return sdk_status::kOk;
    }
    case 17:
        *static_cast<int32_t*>(value) = 1;
        return sdk_status::kOk;
    case 19:
        *static_cast<int32_t*>(value) = versionFlags_[0];
        return sdk_status::kOk;
    default:
        return sdk_status::kUnknownHidden;
    }
}

SdkStatus SdkImageBase::SetHidden(int32_t id, void*)
{
    if (id == 0 || id == 17) return sdk_status::kOk;
    if (id >= 1 && id < kFirstUnknownHidden) return sdk_status::kHiddenReadOnly;
    return sdk_status::kUnknownHidden;
}

}  // namespace TethrixSdk
