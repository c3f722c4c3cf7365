// Opening a raw file: IFD0, the thumbnail and raw sub-IFDs and the maker IFD, each checked by its
// validator and read into the image and its pipeline, with the calibration tables that the
// develop needs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "raw_image/raw_classes/builtin_tables.h"
#include "raw_image/stages/SdkGammaTable.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kLargestRawBytes = 0x2000000;
constexpr int32_t kPrecisionScale = 8;
constexpr int32_t kGammaEntries = 4096;
constexpr double kGamma = 1.8;
constexpr int32_t kMonochromeModels[] = {19, 20};
constexpr uint32_t kText1009Limit = 512;
constexpr uint16_t kJpegStart[2] = {0xFF, 0xD8};

RationalMatrix MatrixOf(const int32_t (&pairs)[18])
{
    RationalMatrix m{};
    std::copy(std::begin(pairs), std::end(pairs), m.begin());
    return m;
}

int16_t ClampToInt16(double value) { return static_cast<int16_t>(ClampDouble(value, -32768.0, 32767.0)); }

int16_t DarkEntry(double scale, double value) { return ClampToInt16(RoundHalfAway(scale * value * 8.0)); }

// The ISO speed the noise tables are chosen by: the exposure index as a 16-bit unsigned number.
uint32_t IsoOf(float exposureIndex)
{
    return static_cast<uint16_t>(static_cast<int32_t>(ClampDouble(std::trunc(exposureIndex), -32768.0, 65535.0)));
}

}  // namespace

bool SdkImageV21::DenominatorsSet(const int32_t* pairs, int count)
{
    for (int i = 0; i < count; ++i) {
        if (pairs[2 * i + 1] == 0) return false;
    }
    return true;
}

double SdkImageV21::Mean(const std::vector<int16_t>& values, size_t first, size_t end)
{
    double sum = 0.0;
    for (size_t i = first; i < end; ++i) sum += values[i];
    return end > first ? sum / static_cast<double>(end - first) : 0.0;
}

// ---- the walk -------------------------------------------------------------------------------------

SdkStatus SdkImageV21::ReadHeader(const uint8_t* header, uint32_t headerLength)
{
    headerLength_ = headerLength;
    if (const SdkStatus status = CreatePipeline()) return status;
    SdkPipelineV21& p = V21Pipeline();
    if (const SdkStatus status = SdkImagePipeline::FirstFailure(
            {p.Set<PipelineParam::SourceImage>(this), p.Set<PipelineParam::DefectList>(&defects_),
             p.Set<PipelineParam::RasterPublish>(&renderRecord_.raster)}))
        return status;

    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = reader.CheckHeader(header, headerLength, firstIfd)) return status;
    firstIfdOffset_ = firstIfd;
    SdkTiffHeader ifd0;
    if (const SdkStatus status = reader.ParseIfd(header, headerLength, firstIfd, ifd0, nullptr, nullptr, false))
        return status;
    bigEndian_ = reader.IsBigEndian() ? 1 : 0;
    ifdOffsets_[0] = firstIfd;
    ifdEntryCounts_[0] = ifd0.EntryCount;
    if (const SdkStatus status = ValidateMainIfd(ifd0)) return status;
    mainIfd_ = ifd0;
    if (const SdkStatus status = ReadMainIfd(ifd0, header, headerLength)) return status;
    ifdOffsets_[1] = ifd0.SubIFDs[0];
    ifdOffsets_[2] = ifd0.SubIFDs[1];
    ifdOffsets_[3] = ifd0.MakerIfdOffset;
    if (const SdkStatus status = p.Set<PipelineParam::RasterFormat>(info_.family)) return status;

    SdkTiffHeader thumbnail;
    if (const SdkStatus status =
            reader.ParseIfd(header, headerLength, ifdOffsets_[1], thumbnail, nullptr, nullptr, false))
        return status;
    ifdEntryCounts_[1] = thumbnail.EntryCount;
    if (const SdkStatus status = ValidateThumbnailIfd(thumbnail)) return status;
    if (const SdkStatus status = ReadThumbnailIfd(thumbnail, header, headerLength)) return status;

    SdkTiffHeader raw;
    if (const SdkStatus status =
            reader.ParseIfd(header, headerLength, ifdOffsets_[2], raw, &resolution_.entries, nullptr, false))
        return status;
    ifdEntryCounts_[2] = raw.EntryCount;
    if (const SdkStatus status = LoadResolution()) return status;
    if (const SdkStatus status = ValidateRawIfd(raw)) return status;
    if (const SdkStatus status = ReadRawIfd(raw, header, headerLength)) return status;

    SdkTiffHeader maker;
    if (const SdkStatus status =
            reader.ParseIfd(header, headerLength, ifdOffsets_[3], maker, nullptr, &lookTable_, false))
        return status;
    ifdEntryCounts_[3] = maker.EntryCount;
    if (const SdkStatus status = CheckFileVersion(maker.FileVersion)) return status;
    const builtin_tables::ModelValues* model = builtin_tables::FindModel(info_.modelId);
    versionTwo_ = static_cast<int32_t>(maker.FileVersion & 0xFF000000u) >= 0x02000000;
    calibrationOld_ = model != nullptr && model->calibrationRevision > maker.CalibrationRevision;
    noiseOld_ = GetMinimumNoiseRevision() > maker.NoiseRevision;
    if (const SdkStatus status = ValidateMakerIfd(maker)) return status;
    makerIfd_ = maker;
    if (const SdkStatus status = ReadMakerIfd(maker, header, headerLength)) return status;
    if (const SdkStatus status = p.CreateStages()) return status;

    // The renderer's copy keeps the active area's margins, which a raw output type sets aside.
    rawGeometrySaved_.offset = rawGeometry_.offset;
    rawGeometrySaved_.width = rawGeometry_.width;
    rawGeometrySaved_.height = rawGeometry_.height;
    rawGeometrySaved_.byteCount = rawGeometry_.byteCount;
    rawGeometrySaved_.bytesPerSample = rawGeometry_.bytesPerSample;
    if (const SdkStatus status = PrepareRender()) return status;
    SetCapabilityBits(kNotOnScsiCameraCapability, !LiesOnScsiCamera());
    return sdk_status::kOk;
}

// ---- validators -----------------------------------------------------------------------------------

SdkStatus SdkImageV21::ValidateMainIfd(const SdkTiffHeader& ifd)
{
    const bool ok = ifd.ImageDescriptionCount != 0 && ifd.ModelCount != 0 && ifd.Model2Count != 0 &&
                    ifd.ImageWidth != 0 && ifd.ImageLength != 0 && ifd.SubIFDs[0] != 0 && ifd.SubIFDs[1] != 0 &&
                    ifd.MakerIfdOffset != 0 && ifd.ExposureIndex != 0.0f && ifd.SamplesPerPixel < 4;
    return ok ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

SdkStatus SdkImageV21::ValidateThumbnailIfd(const SdkTiffHeader& ifd)
{
    return ifd.StripOffsets[0] != 0 && ifd.StripByteCounts[0] != 0 ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

// The gray response curve maps every stored 12-bit sample, so it needs an entry for each.
SdkStatus SdkImageV21::ValidateRawIfd(const SdkTiffHeader& ifd)
{
    if (const SdkStatus status = ValidateRawFrame(ifd)) return status;
    return ifd.GrayResponseCurveCount >= kSampleCodes ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

SdkStatus SdkImageV21::ValidateRawFrame(const SdkTiffHeader& ifd)
{
    const bool ok = ifd.GrayResponseCurveCount != 0 && ifd.GrayResponseCurveOffset != 0 && ifd.ImageWidth != 0 &&
                    ifd.ImageWidth <= kLargestSide && ifd.ImageLength != 0 && ifd.ImageLength <= kLargestSide &&
                    ifd.StripOffsets[0] != 0 && ifd.StripByteCounts[0] != 0 &&
                    ifd.StripByteCounts[0] <= kLargestRawBytes;
    return ok ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

SdkStatus SdkImageV21::ValidateToneTags(const SdkTiffHeader& ifd)
{
    return ifd.CameraToneTableOffset != 0 && ifd.CameraToneTableCount != 0 ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

SdkStatus SdkImageV21::ValidateMakerIfd(const SdkTiffHeader& ifd)
{
    if (const SdkStatus status = ValidateToneTags(ifd)) return status;
    const uint32_t activeWidth = ifd.ActiveWidth, activeHeight = ifd.ActiveHeight;
    const bool ok = ifd.ToneTableCount != 0 && ifd.ToneTableOffset != 0 && ifd.Short2330 != 0 &&
                    ifd.Rational2331[0] != 0 && ifd.Rational2331[1] != 0 && activeWidth != 0 && activeHeight != 0 &&
                    ifd.CaptureSetting < 3 && ifd.CaptureBalanceMode < 6 && ifd.Value1007 < 1000 &&
                    ifd.Value1008 < 1000 && activeWidth <= kLargestSide && activeHeight <= kLargestSide &&
                    ifd.ActiveLeft <= kLargestSide && ifd.ActiveTop <= kLargestSide;
    if (!ok) return sdk_status::kFileCorrupt;
    const bool blocks = ifd.GainBlockWidth != 0 && ifd.GainBlockHeight != 0;
    if (ifd.GainBlocksCount != 0) {
        if (!blocks) return sdk_status::kGainBlocksShort;
        const uint64_t needed = 3 * uint64_t{activeHeight / ifd.GainBlockHeight} * (activeWidth / ifd.GainBlockWidth);
        if (ifd.GainBlocksCount < needed) return sdk_status::kGainBlocksShort;
    }
    for (int k = 0; k < 5; ++k) {
        if (!DenominatorsSet(ifd.Matrix2020[k], 9) || !DenominatorsSet(ifd.PresetTriples[k], 3))
            return sdk_status::kFileCorrupt;
    }
    return DenominatorsSet(ifd.Matrix2300, 9) ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

// ---- readers ---------------------------------------------------------------------------------------

SdkStatus SdkImageV21::ReadShortArray(uint32_t count, uint32_t valueField, std::vector<uint16_t>& values,
                                      const uint8_t* header, uint32_t headerLength)
{
    if (count == 1) {
        try {
            values.assign(1, static_cast<uint16_t>(valueField));
        } catch (const std::bad_alloc&) {
            return sdk_status::kNoMemory;
        }
        return sdk_status::kOk;
    }
    return ReadTagValues(2, valueField, count, values, header, headerLength);
}

// Bytes of a tag: those of the value field itself for four or fewer.
SdkStatus SdkImageV21::ReadAnyBytes(std::vector<uint8_t>& bytes, uint32_t valueField, uint32_t count,
                                    const uint8_t* header, uint32_t headerLength)
{
    if (count > 4) return ReadTagBytes(valueField, count, bytes, header, headerLength);
    uint8_t field[4];
    Platform::Store32(field, valueField, FileOrder());
    try {
        bytes.assign(field, field + count);
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::ReadMainIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    thumbnailStrips_[0] = ifd.StripOffsets[0];
    thumbnailStrips_[1] = ifd.StripByteCounts[0];
    descriptionCount_ = ifd.ImageDescriptionCount;
    descriptionPosition_ = ifd.ImageDescriptionOffset;
    if (descriptionCount_ <= 4) {
        // A short text stands in its entry.
        SdkTiffReader finder;
        uint32_t first = 0;
        SdkTiffEntry entry;
        uint32_t position = 0;
        if (finder.CheckHeader(header, headerLength, first) == 0 &&
            finder.FindTag(header, headerLength, first, 270, 0, 0, entry, position) == 0)
            descriptionPosition_ = position + 8;
    }
    const uint32_t descriptionBytes = std::min<uint32_t>(ifd.ImageDescriptionCount, kDescriptionBytes);
    SdkStatus status =
        StoreText(ifd.ImageDescription, descriptionBytes, description_, info_.descriptionLength, info_.description);
    if (status == 0)
        status = StoreText(ifd.Software, std::min<uint32_t>(ifd.SoftwareCount, sizeof ifd.Software), software_,
                           info_.softwareLength, info_.software);
    const uint32_t modelBytes = std::min<uint32_t>(ifd.ModelCount, sizeof ifd.Model);
    if (status == 0) status = StoreText(ifd.Model, modelBytes, model_, info_.modelLength, info_.model);
    if (status != 0) return status;
    const std::string model(ifd.Model, strnlen(ifd.Model, modelBytes));
    if (model.empty()) return sdk_status::kFileCorrupt;
    int32_t reserved = 0;
    info_.family = LookUpModel(model.c_str(), &reserved, &info_.modelId);
    if (info_.family == 4) return sdk_status::kFileCorrupt;
    if (const SdkStatus status = StoreText(ifd.Model2, std::min<uint32_t>(ifd.Model2Count, sizeof ifd.Model2), model2_,
                                           info_.model2Length, info_.model2))
        return status;
    info_.number = static_cast<int32_t>(ifd.ImageNumber);
    info_.geometry.thumbnailWidth = ifd.ImageWidth;
    info_.geometry.thumbnailHeight = ifd.ImageLength;
    SdkTimeFields time;
    ParseDateTimeText(ifd.DateTime, sizeof ifd.DateTime, time);
    for (int i = 0; i < 9; ++i) info_.dateTime[i] = static_cast<uint16_t>(time.fields[i]);

    const bool monochromeModel = std::find(std::begin(kMonochromeModels), std::end(kMonochromeModels), info_.modelId) !=
                                 std::end(kMonochromeModels);
    info_.colorFlag = ifd.SamplesPerPixel == 3 && !monochromeModel ? 1 : 0;
    PutColourSpace(info_.colorSpace, info_.colorFlag != 0 ? "sRGB" : "GRAY");
    if (const SdkStatus status = SetCapabilities(info_.colorFlag)) return status;
    if (const SdkStatus status = pipeline_->Set<PipelineParam::MosaicData>(info_.colorFlag)) return status;
    return LoadIptcBlock(ifd);
}

SdkStatus SdkImageV21::ReadThumbnailIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    const uint32_t offset = ifd.StripOffsets[0];
    const uint32_t bytes = ifd.StripByteCounts[0];
    if (uint64_t{offset} + bytes > headerLength) return sdk_status::kFileCorrupt;
    try {
        thumbnail_.assign(header + offset, header + offset + bytes);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    thumbnailStrips_[2] = offset;
    thumbnailStrips_[3] = bytes;
    thumbnailStrips_[6] = ifd.ImageWidth;
    thumbnailStrips_[7] = ifd.ImageLength;
    return SdkImagePipeline::FirstFailure(
        {pipeline_->Set<PipelineParam::ThumbnailComponents>(thumbnailStrips_),
         pipeline_->Set<PipelineParam::ThumbnailData>(TableView<uint8_t>(thumbnail_))});
}

// The stored data is a lossless stream when its compression says so and it starts with the
// stream's start marker; the marker's bytes come first whatever the file's byte order.
SdkStatus SdkImageV21::ReadRawIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    if (const SdkStatus status =
            ReadTagValues(2, ifd.GrayResponseCurveOffset, ifd.GrayResponseCurveCount, tagValues_, header, headerLength))
        return status;
    tagValueCountWord_ = static_cast<uint32_t>(tagValues_.size());
    rawGeometry_.width = ifd.ImageWidth;
    rawGeometry_.height = ifd.ImageLength;
    rawGeometry_.offset = ifd.StripOffsets[0];
    rawGeometry_.byteCount = ifd.StripByteCounts[0];
    rawGeometry_.bytesPerSample = ifd.BitsPerSample[0] < 9 ? 1 : 2;
    info_.geometry.width = rawGeometry_.width;
    info_.geometry.height = rawGeometry_.height;
    info_.rawByteCount = rawGeometry_.byteCount;

    // Data that cannot be read is not a stream; loading it fails when a render asks for it.
    uint8_t start[2] = {};
    if (ReadEntry(start, rawGeometry_.offset, sizeof start) != 0) start[0] = start[1] = 0;
    const int32_t compressed = ifd.Compression != 1 && start[0] == kJpegStart[0] && start[1] == kJpegStart[1] ? 1 : 0;
    SdkImagePipeline& p = *pipeline_;
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::RasterCompressed>(compressed),
        p.Set<PipelineParam::RasterDataBytes>(rawGeometry_.byteCount),
        p.Set<PipelineParam::CompandTable>(TableView<uint16_t>(tagValues_)),
        p.Set<PipelineParam::BalanceTableMax>(tagValues_.back()),
        p.Set<PipelineParam::RasterWidth>(rawGeometry_.width),
        p.Set<PipelineParam::RasterHeight>(rawGeometry_.height),
        p.Set<PipelineParam::RasterLeadBytes>(rawGeometry_.offset),
        p.Set<PipelineParam::StoredSampleBytes>(static_cast<int32_t>(rawGeometry_.bytesPerSample)),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::ReadMakerIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    SdkImagePipeline& p = *pipeline_;
    extension3Value_ = ifd.Extension3Value;
    extension3Position_ = ifd.Extension3ValuePos;
    if (extension3Position_ >= 6 && uint64_t{extension3Position_} + 4 <= headerLength) {
        const uint8_t* type = header + extension3Position_ - 6;
        extension3Type_ = Platform::Load16(type, FileOrder());
    }
    if (ifd.TextACount != 0) {
        std::vector<uint8_t> bytes;
        // The reader keeps the text's position even when it stands in its entry.
        if (const SdkStatus status = ReadTagBytes(ifd.TextAOffset, ifd.TextACount, bytes, header, headerLength))
            return status;
        try {
            text1001_.assign(bytes.begin(), bytes.end());
            text1001_.push_back('\0');
        } catch (const std::bad_alloc&) {
            return sdk_status::kFileNoMemory;
        }
    }
    if (const SdkStatus status =
            p.Set<PipelineParam::ThumbnailTableSelect>(static_cast<int32_t>(ifd.ThumbnailTableSelect)))
        return status;
    if (const SdkStatus status = LoadCalibrationTables(ifd, header, headerLength)) return status;
    const builtin_tables::ModelValues* model = builtin_tables::FindModel(info_.modelId);
    const uint16_t threshold = ifd.FlatThreshold == 0 || calibrationOld_
                                   ? (model != nullptr ? model->flatThreshold : uint16_t{0})
                                   : static_cast<uint16_t>(ifd.FlatThreshold);
    if (const SdkStatus status = p.Set<PipelineParam::MosaicFlatThreshold>(threshold)) return status;
    if (ifd.CameraToneTableCount != 0) {
        if (const SdkStatus status = ReadShortArray(ifd.CameraToneTableCount, ifd.CameraToneTableOffset,
                                                    cameraToneTable_, header, headerLength))
            return status;
    }

    rawGeometry_.left = static_cast<int32_t>(ifd.ActiveLeft);
    rawGeometry_.top = static_cast<int32_t>(ifd.ActiveTop);
    rawGeometry_.right = static_cast<int32_t>(rawGeometry_.width - ifd.ActiveWidth - ifd.ActiveLeft);
    rawGeometry_.bottom = static_cast<int32_t>(rawGeometry_.height - ifd.ActiveHeight - ifd.ActiveTop);
    if (const SdkStatus status = ComputeNetWindow(
            static_cast<int32_t>(rawGeometry_.width), static_cast<int32_t>(rawGeometry_.height), rawGeometry_.top,
            rawGeometry_.left, rawGeometry_.bottom, rawGeometry_.right, outputWindow_))
        return status;
    rawGeometrySaved_ = rawGeometry_;
    leftMarginWord_ = rawGeometry_.left;
    topMarginWord_ = rawGeometry_.top;

    for (size_t k = 0; k < sets2020_.size(); ++k) sets2020_[k] = MatrixOf(ifd.Matrix2020[k]);
    for (size_t k = 0; k < matrices2010_.size(); ++k) matrices2010_[k] = MatrixOf(ifd.Matrix2010[k]);
    matrix2340_ = MatrixOf(ifd.Matrix2340);
    matrix2300_ = MatrixOf(ifd.Matrix2300);
    colorMatrix_ = matrix2300_;
    if (const SdkStatus status = p.Set<PipelineParam::ColorBlockB>(matrix2300_)) return status;

    int32_t bytes = 0, channels = 0;
    if (const SdkStatus status = p.GetOutputFormat(info_.outputType, bytes, channels)) return status;
    formatWords_[0] = bytes;
    formatWords_[1] = channels;
    info_.geometry.bytesPerSample = static_cast<uint32_t>(bytes);
    info_.geometry.channels = static_cast<uint32_t>(channels);

    for (size_t k = 0; k < presetTriples_.size(); ++k)
        for (size_t i = 0; i < 6; ++i) presetTriples_[k][i] = static_cast<uint32_t>(ifd.PresetTriples[k][i]);
    calibrationModelText_ = {};
    std::memcpy(calibrationModelText_.data(), model2_.data(),
                std::min(model2_.size(), calibrationModelText_.size() - 1));

    if (ifd.SettingsRecordOffset != 0) {
        if (uint64_t{ifd.SettingsRecordOffset} + kSavedSettingsBytes > headerLength) return sdk_status::kBeyondHeader;
        hasRecord_ = true;
        recordOffset_ = ifd.SettingsRecordOffset;
        std::memcpy(recordRead_.data(), header + recordOffset_, kSavedSettingsBytes);
        if (const SdkStatus status = ReadSettingsBlock(recordRead_.data())) return status;
    } else {
        if (const SdkStatus status = ResetOutputSettings()) return status;
        ApplyDefaultSharpening();
        info_.capabilities &= ~uint32_t{0x02};
    }

    const BalanceTriple zero{};
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::ModelCode>(info_.modelId),
        p.Set<PipelineParam::OutputWindow>(outputWindow_),
        p.Set<PipelineParam::ClickBalance>(zero),
        p.Set<PipelineParam::WhiteBalance>(zero),
        p.Set<PipelineParam::GreyBalance>(zero),
        p.Set<PipelineParam::CalibrationModel>(calibrationModelText_),
        p.Set<PipelineParam::ColorLimit>(TableView<uint16_t>(cameraToneTable_)),
        p.Set<PipelineParam::CaptureSetting>(ifd.CaptureSetting),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    captureMode_ = ifd.CaptureBalanceMode;
    ClampCaptureMode(captureMode_);
    if (const SdkStatus status = p.Set<PipelineParam::CaptureBalanceMode>(captureMode_)) return status;
    RationalMatrix triple2125{};
    std::copy(std::begin(ifd.PresetTriples[5]), std::end(ifd.PresetTriples[5]), triple2125.begin());
    if (const SdkStatus status = PrepareAdjustmentBlock(ifd, triple2125)) return status;
    if (const SdkStatus status = ReadClassTags(ifd, header, headerLength)) return status;
    if (const SdkStatus status = CheckThumbnailTable()) return status;

    const uint32_t requestedValues = uint32_t{requested_.values[0]} | (uint32_t{requested_.values[1]} << 16);
    if (ValidateWhiteBalance(requested_.illuminant, requested_.preset, requested_.valuesMode, requestedValues,
                             requested_.values[2]) != 0)
        ResetWhiteBalance(requested_);
    const uint32_t values01 = uint32_t{requested_.values[0]} | (uint32_t{requested_.values[1]} << 16);
    if (const SdkStatus status = SetWhiteBalanceEx(requested_.illuminant, requested_.preset, requested_.valuesMode,
                                                   values01, requested_.values[2], false, info_.outputType))
        return status;

    if (ifd.TextBOffset != kTiffFieldMissing && ifd.TextBCount != 0) {
        std::vector<uint8_t> bytes1009;
        const uint32_t count = std::min(ifd.TextBCount, kText1009Limit);
        if (ReadAnyBytes(bytes1009, static_cast<uint32_t>(ifd.TextBOffset), count, header, headerLength) == 0)
            text1009_.assign(bytes1009.begin(), bytes1009.end());
    }
    if (ifd.Data1026Offset != kTiffFieldMissing && ifd.Data1026Count != 0) {
        std::vector<uint8_t> bytes1026;
        if (ReadAnyBytes(bytes1026, static_cast<uint32_t>(ifd.Data1026Offset), ifd.Data1026Count, header,
                         headerLength) == 0)
            text1026_.assign(bytes1026.begin(), bytes1026.end());
    }
    return p.Set<PipelineParam::DefectList>(&defects_);
}

SdkStatus SdkImageV21::ReadClassTags(const SdkTiffHeader&, const uint8_t*, uint32_t) { return sdk_status::kOk; }

SdkStatus SdkImageV21::CheckThumbnailTable() const
{
    if (pipeline_->Get<PipelineParam::ThumbnailTableSelect>() == 0) return sdk_status::kOk;
    return responseTable_.size() >= kThumbnailCodes ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

SdkStatus SdkImageV21::PrepareAdjustmentBlock(const SdkTiffHeader&, const RationalMatrix&) { return sdk_status::kOk; }

// ---- calibration ------------------------------------------------------------------------------------

SdkStatus SdkImageV21::LoadCalibrationTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    SdkImagePipeline& p = *pipeline_;
    tag2330_ = ifd.Short2330;
    tag2331_ = ifd.Rational2331[1] != 0
                   ? static_cast<float>(ifd.Rational2331[0]) / static_cast<float>(ifd.Rational2331[1])
                   : 0.0f;
    std::vector<uint16_t> values;
    darkRowValues_.clear();
    darkColumnValues_.clear();
    if (ifd.DarkRowsCount != 0) {
        if (const SdkStatus status = ReadShortArray(ifd.DarkRowsCount, ifd.DarkRowsValue, values, header, headerLength))
            return status;
        darkRowValues_.assign(values.begin(), values.end());
    }
    if (ifd.DarkColumnsCount != 0) {
        if (const SdkStatus status =
                ReadShortArray(ifd.DarkColumnsCount, ifd.DarkColumnsValue, values, header, headerLength))
            return status;
        darkColumnValues_.assign(values.begin(), values.end());
    }
    responseTable_.clear();
    if (ifd.ResponseTableCount != 0) {
        if (const SdkStatus status =
                ReadShortArray(ifd.ResponseTableCount, ifd.ResponseTableValue, responseTable_, header, headerLength))
            return status;
    }

    // Block gains: three maps are completed by a copy of the second as the fourth.
    blockGains_.clear();
    gainBlockWidth_ = static_cast<int32_t>(ifd.GainBlockWidth);
    gainBlockHeight_ = static_cast<int32_t>(ifd.GainBlockHeight);
    gainBlocks_ = 0;
    if (ifd.GainBlocksCount != 0 && gainBlockWidth_ > 0 && gainBlockHeight_ > 0) {
        const uint64_t blocks = ((uint64_t{rawGeometry_.width} + gainBlockWidth_ - 1) / gainBlockWidth_) *
                                ((uint64_t{rawGeometry_.height} + gainBlockHeight_ - 1) / gainBlockHeight_);
        const uint64_t count = ifd.GainBlocksCount;
        if (blocks == 0 || (count != 3 * blocks && count < 4 * blocks)) return sdk_status::kGainBlocksShort;
        std::vector<uint8_t> bytes;
        if (const SdkStatus status =
                ReadAnyBytes(bytes, ifd.GainBlocksOffset, ifd.GainBlocksCount, header, headerLength))
            return status;
        try {
            blockGains_.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(count, 4 * blocks)));
            if (count == 3 * blocks)
                blockGains_.insert(blockGains_.end(), blockGains_.begin() + static_cast<ptrdiff_t>(blocks),
                                   blockGains_.begin() + static_cast<ptrdiff_t>(2 * blocks));
        } catch (const std::bad_alloc&) {
            return sdk_status::kNoMemory;
        }
        gainBlocks_ = static_cast<int32_t>(blocks);
    }

    if (ifd.ToneTableCount != 0 && ifd.ToneTableOffset != 0) {
        if (const SdkStatus status =
                ReadShortArray(ifd.ToneTableCount, ifd.ToneTableOffset, toneTable_, header, headerLength))
            return status;
    } else {
        try {
            toneTable_.assign(kGammaEntries, 0);
        } catch (const std::bad_alloc&) {
            return sdk_status::kProcessingNoMemory;
        }
        SdkGammaTable gamma;
        gamma.SetGamma(kGamma);
        if (const SdkStatus status = gamma.SetTable(toneTable_.data(), kGammaEntries, 0xFFFF)) return status;
        if (const SdkStatus status = gamma.Build()) return status;
    }
    if (ifd.DefaultToneTableOffset != 0 && ifd.DefaultToneTableCount != 0) {
        if (const SdkStatus status = ReadShortArray(ifd.DefaultToneTableCount, ifd.DefaultToneTableOffset,
                                                    defaultToneTable_, header, headerLength))
            return status;
    } else if (const SdkStatus status = LoadDefaultToneTable()) {
        return status;
    }
    if (versionTwo_) {
        if (const SdkStatus status = ReadNoiseTables(ifd, header, headerLength)) return status;
    }
    sharpenAvailable_ = true;
    if (const SdkStatus status = ReadSharpenSettings(ifd)) return status;
    for (size_t k = 0; k < 4; ++k) {
        sensitivityPairs_[2 * k] = ifd.SensitivityPairs[k][0];
        sensitivityPairs_[2 * k + 1] = ifd.SensitivityPairs[k][1];
    }
    exposureIndex_ = static_cast<int32_t>(ClampDouble(std::trunc(mainIfd_.ExposureIndex), -2147483648.0, 2147483647.0));

    const SdkStatus statuses[] = {
        p.Set<PipelineParam::SensitivityPairs>(TableView<float>(sensitivityPairs_)),
        p.Set<PipelineParam::GainBlockWidth>(gainBlockWidth_),
        p.Set<PipelineParam::GainBlockHeight>(gainBlockHeight_),
        p.Set<PipelineParam::GainTable>(TableView<uint16_t>(blockGains_)),
        p.Set<PipelineParam::PrecisionScale>(kPrecisionScale),
        p.Set<PipelineParam::ThumbnailTable>(TableView<uint16_t>(responseTable_)),
        p.Set<PipelineParam::ColorParamA>(TableView<uint16_t>(toneTable_)),
        p.Set<PipelineParam::ColorRecord>(&colour_),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::LoadDefaultToneTable()
{
    const builtin_tables::ModelValues* model = builtin_tables::FindModel(info_.modelId);
    const std::vector<uint16_t>& table = builtin_tables::Tone(model ? model->tone : builtin_tables::ToneTable::None);
    // A model without a built-in table has nothing to fall back on.
    if (table.empty()) return sdk_status::kFileCorrupt;
    try {
        defaultToneTable_ = table;
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    return sdk_status::kOk;
}

uint32_t SdkImageV21::GetMinimumNoiseRevision() const
{
    const builtin_tables::ModelValues* model = builtin_tables::FindModel(info_.modelId);
    return model != nullptr ? model->noiseRevision : 0;
}

const std::vector<uint16_t>& SdkImageV21::GetDefaultNoiseTable() const
{
    const builtin_tables::ModelValues* model = builtin_tables::FindModel(info_.modelId);
    return builtin_tables::NoiseProfile(model != nullptr ? model->noiseTable : 0);
}

SdkStatus SdkImageV21::ReadNoiseTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    const uint32_t iso = IsoOf(mainIfd_.ExposureIndex);
    NoiseThresholdTables tables;
    SdkStatus status = sdk_status::kOk;
    if (!noiseOld_ && ifd.NoiseProfileCount != 0) {
        std::vector<uint16_t> profile;
        status = ReadTagValues(2, ifd.NoiseProfileOffset, ifd.NoiseProfileCount / 2, profile, header, headerLength);
        if (status == 0) status = NoiseTablesFromProfile(profile.data(), profile.size(), iso, tables);
    } else if (noiseOld_ || ifd.NoiseKnotsCount == 0) {
        const std::vector<uint16_t>& profile = GetDefaultNoiseTable();
        // A model without a built-in profile has nothing to fall back on.
        if (profile.empty()) return sdk_status::kFileCorrupt;
        status = NoiseTablesFromProfile(profile.data(), profile.size(), iso, tables);
    } else {
        std::vector<uint8_t> bytes;
        status = ReadAnyBytes(bytes, ifd.NoiseKnotsOffset, ifd.NoiseKnotsCount, header, headerLength);
        if (status == 0) status = NoiseTablesFromKnots(bytes.data(), bytes.size(), bigEndian_ != 0, tables);
    }
    if (status != 0) return status;
    noise_ = std::move(tables);
    feature23Level_ = noise_.length;
    SdkImagePipeline& p = *pipeline_;
    feature23Value_ = 0;
    const auto entries = static_cast<size_t>(std::max(noise_.length, 0));
    return SdkImagePipeline::FirstFailure(
        {p.Set<PipelineParam::NoiseParam1>(TableView<uint16_t>(noise_.colour2.get(), entries)),
         p.Set<PipelineParam::NoiseParam2>(TableView<uint16_t>(noise_.green.get(), entries)),
         p.Set<PipelineParam::NoiseParam3>(TableView<uint16_t>(noise_.colour3.get(), entries)),
         p.Set<PipelineParam::NoiseLevel>(uint16_t{0})});
}

SdkStatus SdkImageV21::ReadSharpenSettings(const SdkTiffHeader& ifd)
{
    SdkImagePipeline& p = *pipeline_;
    sharpenLevelOfFile_ = ifd.SharpenLevel;
    SharpenPresetRecord preset{};
    int32_t coring[5] = {};
    if (calibrationOld_) {
        sdk_status::Ignore(
            SdkSharpenFilter::GetPreset(preset, coring[0], coring[1], coring[2], coring[3], coring[4], info_.modelId),
            "a model without a sharpening preset keeps the zero preset");
    } else {
        std::copy(std::begin(ifd.Shorts2355), std::end(ifd.Shorts2355), preset.begin());
        std::copy(std::begin(ifd.Shorts2351), std::end(ifd.Shorts2351), preset.begin() + 3);
        const uint32_t limit = ifd.Value2356 != 0 ? ifd.Value2356 : 256;
        const uint32_t end = ifd.Value2357 != 0 ? ifd.Value2357 : 1024;
        const uint32_t values[5] = {ifd.Value2352, ifd.Value2353, ifd.Value2354, limit, end};
        for (int k = 0; k < 5; ++k) coring[k] = static_cast<int32_t>(std::min<uint32_t>(values[k], INT32_MAX));
    }
    if (const SdkStatus status = SdkImagePipeline::FirstFailure(
            {p.Set<PipelineParam::SharpenPreset>(preset), p.Set<PipelineParam::SharpenParam2>(coring[0]),
             p.Set<PipelineParam::SharpenParam3>(coring[1]), p.Set<PipelineParam::SharpenParam4>(coring[2]),
             p.Set<PipelineParam::SharpenParam5>(coring[3]), p.Set<PipelineParam::SharpenParam6>(coring[4])}))
        return status;
    renderWord_ = sharpenAvailable_ ? 1 : 0;
    if (sharpenLevelOfFile_ != 0)
        GetSharpenTriple(static_cast<int32_t>(std::min<uint32_t>(sharpenLevelOfFile_, INT32_MAX)),
                         selectedTriple_.data());
    else
        std::copy(sharpenTriples_[0], sharpenTriples_[0] + 3, selectedTriple_.begin());
    userTriple_ = selectedTriple_;
    userTripleWritten_ = selectedTriple_;
    return sdk_status::kOk;
}

// Row table: the line from the first to the last value of tag 1040; column table: the means of a
// centred window of 128 values of tag 1039 (a short tag gives its mean everywhere). Both times 8 s.
SdkStatus SdkImageV21::BuildDarkTables(double scale)
{
    SdkImagePipeline& p = *pipeline_;
    try {
        const size_t rows = darkRowValues_.size();
        darkRows_.assign(rows, 0);
        if (rows != 0) {
            const double first = darkRowValues_.front(), last = darkRowValues_.back();
            for (size_t i = 0; i < rows; ++i)
                darkRows_[i] =
                    DarkEntry(scale, first + (last - first) / static_cast<double>(rows) * static_cast<double>(i));
        }
        const size_t columns = darkColumnValues_.size();
        darkColumns_.assign(columns, 0);
        const auto window = static_cast<size_t>(kDarkWindow);
        if (columns != 0 && columns <= window) {
            std::fill(darkColumns_.begin(), darkColumns_.end(), DarkEntry(scale, Mean(darkColumnValues_, 0, columns)));
        } else if (columns > window) {
            const int16_t head = DarkEntry(scale, Mean(darkColumnValues_, 0, window));
            const int16_t tail = DarkEntry(scale, Mean(darkColumnValues_, columns - window - 1, columns - 1));
            std::fill(darkColumns_.begin(), darkColumns_.begin() + static_cast<ptrdiff_t>(window + 1), head);
            std::fill(darkColumns_.end() - static_cast<ptrdiff_t>(window + 1), darkColumns_.end(), tail);
            for (size_t j = window; j + window + 1 <= columns; ++j)
                darkColumns_[j] = DarkEntry(scale, Mean(darkColumnValues_, j - window, j + window));
        }
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::RowOffsets>(TableView<int16_t>(darkRows_)),
        p.Set<PipelineParam::ColumnOffsets>(TableView<int16_t>(darkColumns_)),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
