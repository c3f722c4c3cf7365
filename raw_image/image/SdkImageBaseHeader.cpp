// Opening an image and the header read of family-0 raw files: IFD0 with its texts, curve,
// calibration and process-parameter blocks, the two sub-IFDs with the thumbnail and the raw
// data, the camera line's values, and the pipeline primed with all of it.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/CameraLineSettings.h"
#include "raw_image/image/ScsiRawGeometry.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/stages/SdkGammaTable.h"
#include "raw_image/stages/SdkToneCurveBuilder.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kMargin = 6;
constexpr uint32_t kMinimumRawSide = 20;   // leaves a net frame of at least 8 x 8
constexpr uint32_t kCompandEntries = 256;  // the 8-bit unpack indexes this many values
constexpr uint32_t kCalibrationEntries = 4;
constexpr uint32_t kCalibrationEntryBytes = 16;
constexpr int32_t kMatrixDenominator = 32;
constexpr uint32_t kReadOnlyCapability = 0x01;
constexpr char kSoundExtension[] = "wav";
constexpr int32_t kMaxStoredWhiteBalanceType = 8;
constexpr uint8_t kMaxStoredSaturation = 10;
constexpr int32_t kToneTableEntries = 0x8000;
constexpr int32_t kOutputTableEntries = 0x1000;

int16_t LoadLittleSigned16(const uint8_t* p) { return static_cast<int16_t>(Platform::LoadLittle16(p)); }

std::string BoundedFieldText(const char* text, uint32_t count, size_t capacity)
{
    const std::string bytes(text, std::min<size_t>(count, capacity));
    return bytes.substr(0, bytes.find('\0'));
}

// The decimal number that starts at the second character of the description.
int32_t ImageNumberOf(const std::vector<char>& description, uint32_t length)
{
    int32_t number = 0;
    for (uint32_t i = 1; i < length && i < description.size() && i < 10; ++i) {
        const char c = description[i];
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

RationalMatrix SdkImageBase::MatrixOver32(const int16_t* values)
{
    RationalMatrix matrix{};
    for (int entry = 0; entry < 9; ++entry) {
        Numerator(matrix, entry) = values[entry];
        Denominator(matrix, entry) = kMatrixDenominator;
    }
    return matrix;
}

SdkStatus SdkImageBase::Open(int32_t entryIndex, SdkImageDescriptor* descriptor, const uint8_t* header,
                             uint32_t headerLength, const SdkImageEntry& entry)
{
    SdkSource* source = GetSource();
    if (source == nullptr || descriptor == nullptr) return sdk_status::kInvalid;
    entryIndex_ = entryIndex;
    info_.number = entryIndex;
    uint32_t size = 0;
    if (const SdkStatus status = source->GetImageInfo(entryIndex, &size, nullptr, nullptr)) return status;
    fileSize_ = size;
    std::string name;
    sdk_status::Ignore(source->GetImageName(entryIndex, name), "a source that cannot name its pictures gives none");
    if (!name.empty()) {
        if (const SdkStatus status = SetImageName(name.c_str())) return status;
    }
    if (const SdkStatus status = ReadHeader(header, headerLength); status != 0) return status;
    if (entry.attributes & 1)
        info_.capabilities |= kReadOnlyCapability;
    else
        info_.capabilities &= ~kReadOnlyCapability;
    info_.soundFlag = 0;
    if (source->Descriptor()->type != DC_DESCRIPTOR_IMAGE_FILE) {
        sound_ = source->OpenCompanions(kSoundExtension, entryIndex);
        if (!sound_) return sdk_status::kInvalid;
        info_.soundFlag = sound_->SoundFlag();
        if (info_.soundFlag == 0) sound_.reset();
    }
    info_.handle = descriptor->handle;
    GetImageInfo(descriptor);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::ReadHeader(const uint8_t* header, uint32_t headerLength)
{
    headerLength_ = headerLength;
    if (const SdkStatus status = EnsurePipeline(); status != 0) return status;
    if (const SdkStatus status = pipeline_->Set<PipelineParam::RasterPublish>(&renderRecord_.raster)) return status;
    rawGeometry_.top = rawGeometry_.left = rawGeometry_.bottom = rawGeometry_.right = kMargin;

    SdkTiffReader reader;
    SdkTiffHeader ifd0;
    SdkStatus status = ReadMainIfd(reader, header, headerLength, ifd0);
    if (status == 0) status = LoadIptcBlock(ifd0);
    if (status == 0) status = TakeDescription(ifd0);
    if (status == 0) status = TakeModelTexts(ifd0);
    if (status != 0) return status;
    info_.number = ImageNumberOf(description_, info_.descriptionLength);
    info_.geometry.thumbnailWidth = ifd0.ImageWidth;
    info_.geometry.thumbnailHeight = ifd0.ImageLength;

    if (ifd0.GrayResponseCurveCount < kCompandEntries) return sdk_status::kFileCorrupt;
    const SdkStatus curveStatus =
        ReadTagValues(2, ifd0.GrayResponseCurveOffset, ifd0.GrayResponseCurveCount, tagValues_, header, headerLength);
    tagValueCountWord_ = static_cast<uint32_t>(tagValues_.size());
    greyThumbnailStrip_ = {ifd0.StripOffsets[0], ifd0.StripByteCounts[0]};
    const SdkStatus blockStatus = TakeProcessBlock(ifd0, header, headerLength);
    TakeCalibrationBlock(ifd0);
    if (curveStatus != 0) return curveStatus;
    if (blockStatus != 0) return blockStatus;

    SdkTiffHeader raw;
    status = ReadSubIfds(reader, header, headerLength, ifd0, raw);
    if (status == 0) status = ReadThumbnail(ifd0);
    if (status == 0) status = TakeRawGeometry(raw);
    if (status != 0) return status;

    int32_t bytesPerSample = 0, channels = 0;
    status = pipeline_->GetOutputFormat(info_.outputType, bytesPerSample, channels);
    info_.geometry.bytesPerSample = static_cast<uint32_t>(bytesPerSample);
    info_.geometry.channels = static_cast<uint32_t>(channels);
    info_.rawByteCount = rawGeometry_.byteCount;
    if (const SdkStatus set = pipeline_->Set<PipelineParam::RasterDataBytes>(rawGeometry_.byteCount)) return set;
    cameraLine_ = FindScsiRawModel(rawGeometry_.width, rawGeometry_.height);
    // The camera line's matrices come before the stored settings, so that a stored grey
    // output type finds the matrix its luminance row is built from.
    if (const SdkStatus taken = TakeCameraLineValues()) return taken;
    if (const SdkStatus applied = ApplyStoredParameters()) return applied;
    if (info_.colorFlag != 0) {
        if (SetWhiteBalance(wbType_, wbNeutral_.data()) != 0) {
            if (const SdkStatus balanced = SetWhiteBalance(1, nullptr)) return balanced;
        }
        if (DriverSettings() != nullptr)
            clickReference_ = CameraLineSettings(*DriverSettings(), cameraLine_).WhiteBalance(Illuminant::None);
    } else if (const SdkStatus grey = pipeline_->Set<PipelineParam::GreyBalance>(BalanceTriple{})) {
        return grey;
    }
    if (const SdkStatus built = BuildToneTables()) return built;
    if (const SdkStatus primed = PrimePipeline()) return primed;
    if (const SdkStatus created = pipeline_->CreateStages()) return created;
    if (const SdkStatus named = TakeCalibrationName()) return named;
    if (const SdkStatus saturation = SetSaturationMode(saturationMode_)) return saturation;
    if (LiesOnScsiCamera())
        info_.capabilities &= ~kNotOnScsiCameraCapability;
    else
        info_.capabilities |= kNotOnScsiCameraCapability;
    return status;
}

SdkStatus SdkImageBase::ReadMainIfd(SdkTiffReader& reader, const uint8_t* header, uint32_t headerLength,
                                    SdkTiffHeader& ifd0)
{
    uint32_t firstIfd = 0;
    const SdkStatus status = reader.CheckHeader(header, headerLength, firstIfd);
    if (status != 0) return status;
    firstIfdOffset_ = firstIfd;
    if (const SdkStatus parsed = reader.ParseIfd(header, headerLength, firstIfd, ifd0, nullptr, nullptr, false))
        return parsed;
    bigEndian_ = reader.IsBigEndian() ? 1 : 0;
    ifdOffsets_[0] = firstIfd;
    ifdEntryCounts_[0] = ifd0.EntryCount;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::TakeDescription(const SdkTiffHeader& ifd0)
{
    descriptionPosition_ = ifd0.ImageDescriptionOffset;
    const uint32_t length = std::min<uint32_t>(ifd0.ImageDescriptionCount, sizeof ifd0.ImageDescription);
    if (const SdkStatus status =
            StoreText(ifd0.ImageDescription, length, description_, info_.descriptionLength, info_.description);
        status != 0)
        return status;
    SdkTimeFields time;
    ParseDateTimeText(ifd0.DateTime, sizeof ifd0.DateTime, time);
    for (int i = 0; i < 9; ++i) info_.dateTime[i] = static_cast<uint16_t>(time.fields[i]);

    try {
        const std::string text(description_.data(), info_.descriptionLength);
        if (const std::optional<std::string> display = FormatGpsText(text)) {
            InsertGpsText(*display);
            return FormatGpsDateTime(*display);
        }
        const std::string first = text.substr(0, text.find('\0'));
        const size_t lat = first.find("Lat:");
        if (lat != std::string::npos) {
            const size_t utc = first.find("UTC:");
            return FormatGpsDateTime(first.substr(utc < lat ? utc : lat));
        }
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::TakeModelTexts(const SdkTiffHeader& ifd0)
{
    SdkStatus status = StoreText(ifd0.Software, std::min<uint32_t>(ifd0.SoftwareCount, sizeof ifd0.Software), software_,
                                 info_.softwareLength, info_.software);
    if (status != 0) return status;
    const uint32_t modelCount = std::min<uint32_t>(ifd0.ModelCount, sizeof ifd0.Model);
    status = StoreText(ifd0.Model, modelCount, model_, info_.modelLength, info_.model);
    if (status != 0) return status;
    const std::string model = BoundedFieldText(ifd0.Model, modelCount, sizeof ifd0.Model);
    if (model.empty()) return sdk_status::kFileCorrupt;
    int32_t reserved = 0;
    info_.family = LookUpModel(model.c_str(), &reserved, &info_.modelId);
    if (info_.family == 4) return sdk_status::kFileCorrupt;
    return StoreText(ifd0.Model2, std::min<uint32_t>(ifd0.Model2Count, sizeof ifd0.Model2), model2_, info_.model2Length,
                     info_.model2);
}

// The block counts only when it lies wholly in the first 2048 bytes, which a rewrite of the
// header covers, and in the header bytes read.
SdkStatus SdkImageBase::TakeProcessBlock(const SdkTiffHeader& ifd0, const uint8_t* header, uint32_t headerLength)
{
    storedParams_ = {};
    storedParamsPosition_ = 0;
    const uint64_t position = ifd0.SettingsRecordOffset;
    const uint64_t end = position + storedParams_.size();
    if (position == 0 || end > kHeaderRewriteBytes || end > headerLength) return sdk_status::kOk;
    std::memcpy(storedParams_.data(), header + position, storedParams_.size());
    storedParamsPosition_ = static_cast<uint32_t>(position);
    return sdk_status::kOk;
}

// Up to four 16-byte little-endian entries; the list ends at an entry of type 0.
void SdkImageBase::TakeCalibrationBlock(const SdkTiffHeader& ifd0)
{
    for (ShadingRecord& record : shading_) record = {0, 0, 0, 0, 0x100000};
    unpackLevel_ = 0;
    bool levelTaken = false;
    for (uint32_t k = 0; k < kCalibrationEntries; ++k) {
        const uint8_t* entry = ifd0.Block65535 + k * kCalibrationEntryBytes;
        const uint8_t type = entry[0];
        if (type == 0) break;
        if (type == 3 || type == 4) {
            shading_[type - 3] = {LoadLittleSigned16(entry + 6), LoadLittleSigned16(entry + 10),
                                  LoadLittleSigned16(entry + 4), LoadLittleSigned16(entry + 8),
                                  static_cast<int32_t>(Platform::LoadLittle32(entry + 12))};
        } else if (type == 5 && !levelTaken) {
            unpackLevel_ = Platform::LoadLittle16(entry + 1);
            levelTaken = true;
        }
    }
}

SdkStatus SdkImageBase::ReadSubIfds(SdkTiffReader& reader, const uint8_t* header, uint32_t headerLength,
                                    const SdkTiffHeader& ifd0, SdkTiffHeader& raw)
{
    SdkTiffHeader sub0;
    SdkStatus status = reader.ParseIfd(header, headerLength, ifd0.SubIFDs[0], sub0, nullptr, nullptr, false);
    if (status != 0) return status;
    ifdOffsets_[1] = ifd0.SubIFDs[0];
    ifdEntryCounts_[1] = sub0.EntryCount;
    info_.colorFlag = sub0.SamplesPerPixel == 3 ? 1 : 0;
    if (info_.colorFlag != 0) {
        PutColourSpace(info_.colorSpace, "sRGB");
        info_.capabilities |= kColourCapability;
    } else {
        PutColourSpace(info_.colorSpace, "GRAY");
        info_.capabilities &= ~kColourCapability;
    }
    if (const SdkStatus capabilities = SetCapabilities(info_.colorFlag)) return capabilities;
    if (info_.colorFlag == 0) {
        raw = sub0;
        return sdk_status::kOk;
    }
    for (int plane = 0; plane < 3; ++plane) {
        thumbnailStrips_[2 * plane] = sub0.StripOffsets[plane];
        thumbnailStrips_[2 * plane + 1] = sub0.StripByteCounts[plane];
    }
    thumbnailStrips_[6] = sub0.ImageWidth;
    thumbnailStrips_[7] = sub0.ImageLength;
    status = reader.ParseIfd(header, headerLength, ifd0.SubIFDs[1], raw, &resolution_.entries, nullptr, false);
    if (status != 0) return status;
    ifdOffsets_[2] = ifd0.SubIFDs[1];
    ifdEntryCounts_[2] = raw.EntryCount;
    return LoadResolution();
}

// Colour files keep three planes one after the other, monochrome files one grey strip; each
// plane holds at least width x height bytes and all of it lies in the file.
SdkStatus SdkImageBase::ReadThumbnail(const SdkTiffHeader& ifd0)
{
    const bool colour = info_.colorFlag != 0;
    const uint64_t width = colour ? thumbnailStrips_[6] : ifd0.ImageWidth;
    const uint64_t height = colour ? thumbnailStrips_[7] : ifd0.ImageLength;
    const uint64_t offset = colour ? thumbnailStrips_[0] : greyThumbnailStrip_[0];
    const uint64_t plane = colour ? thumbnailStrips_[1] : greyThumbnailStrip_[1];
    const uint64_t bytes = (colour ? 3 : 1) * plane;
    if (plane < width * height || offset > fileSize_ || bytes > fileSize_ - offset) return sdk_status::kFileCorrupt;
    try {
        thumbnail_.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    return ReadEntry(thumbnail_.data(), offset, bytes);
}

SdkStatus SdkImageBase::TakeRawGeometry(const SdkTiffHeader& raw)
{
    if (raw.ImageWidth < kMinimumRawSide || raw.ImageLength < kMinimumRawSide) return sdk_status::kFileCorrupt;
    rawGeometry_.width = raw.ImageWidth;
    rawGeometry_.height = raw.ImageLength;
    rawGeometry_.offset = raw.StripOffsets[0];
    rawGeometry_.byteCount = raw.StripByteCounts[0];
    rawGeometry_.bytesPerSample = 1;
    rawGeometrySaved_ = rawGeometry_;
    info_.geometry.width = rawGeometry_.width;
    info_.geometry.height = rawGeometry_.height;
    WindowToWholeNetFrame();
    return sdk_status::kOk;
}

// The stored block, when it is usable, gives output type, white balance, rotation, window and
// saturation mode; otherwise the defaults apply.
SdkStatus SdkImageBase::ApplyStoredParameters()
{
    const int32_t defaultType = info_.colorFlag != 0 ? 4 : 2;
    if (storedParamsPosition_ == 0 || !IsProcessBlockUsable(storedParams_)) {
        info_.capabilities &= ~kStoredParamsCapability;
        if (const SdkStatus status = SetImageType(defaultType, 0)) return status;
        wbType_ = 1;
        wbNeutral_ = {240, 240, 240};
        saturationMode_ = 0;
        return pipeline_->Set<PipelineParam::Rotation>(0.0f);
    }
    const ProcessParameters stored = DecodeProcessBlock(storedParams_);
    if (SetImageType(stored.outputType, 0) != 0) {
        if (const SdkStatus status = SetImageType(defaultType, 0)) return status;
    }
    wbType_ = stored.whiteBalanceType;
    wbNeutral_ = stored.neutral;
    if (const SdkStatus status =
            pipeline_->Set<PipelineParam::Rotation>(static_cast<float>(StoredRotation(stored.rotation))))
        return status;
    if (StoredWindowFits(stored.window))
        outputWindow_ = stored.window;
    else
        WindowToWholeNetFrame();
    if (stored.saturationMode <= kMaxStoredSaturation) saturationMode_ = stored.saturationMode;
    const bool valid = stored.whiteBalanceType <= kMaxStoredWhiteBalanceType &&
                       StoredRotation(stored.rotation) == stored.rotation &&
                       stored.saturationMode <= kMaxStoredSaturation;
    if (valid)
        info_.capabilities |= kStoredParamsCapability;
    else
        info_.capabilities &= ~kStoredParamsCapability;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::TakeCameraLineValues()
{
    if (DriverSettings() == nullptr) return sdk_status::kOk;
    const CameraLineSettings line(*DriverSettings(), cameraLine_);
    for (int point = 0; point < 5; ++point)
        tonePoints_[static_cast<size_t>(point)] = line.Point(static_cast<TonePoint>(point));
    // The saturation stop never lies beyond the largest companded value.
    uint32_t stopX = tonePoints_[4] & 0xFFFF;
    const uint32_t last = tagValues_.empty() ? 0 : tagValues_.back();
    if (last <= 4095)
        stopX = 4095;
    else if (last < stopX)
        stopX = last;
    tonePoints_[4] = (tonePoints_[4] & 0xFFFF0000u) | stopX;
    maxSampleValue_ = {static_cast<uint16_t>(stopX), static_cast<uint16_t>(stopX)};
    outputGamma_ = info_.colorFlag != 0 ? line.ColourGamma() : line.MonoGamma();
    const size_t modelLength = std::min<size_t>(info_.model2Length, 256);
    calibrationModel_ = {};
    if (!model2_.empty()) std::memcpy(calibrationModel_.data(), model2_.data(), std::min(modelLength, model2_.size()));
    colorMatrix_ = MatrixOver32(line.RgbMatrix());
    if (const SdkStatus status = pipeline_->Set<PipelineParam::ColorBlockA>(MatrixOver32(line.HighSaturationMatrix())))
        return status;
    return UpdateOutputMatrix(info_.colorFlag, info_.outputType);
}

// Tone table A (film curve through the camera line's tone points), tone table B (the line's
// gamma curve, which gives the second maximum sample value) and the output table.
SdkStatus SdkImageBase::BuildToneTables()
{
    toneTableA_.clear();
    toneTableB_.clear();
    outputTable_.clear();
    try {
        toneTableA_.assign(kToneTableEntries, 0);
        toneTableB_.assign(kToneTableEntries, 0);
        outputTable_.assign(kOutputTableEntries, 0);
    } catch (const std::bad_alloc&) {
        toneTableA_.clear();
        toneTableB_.clear();
        outputTable_.clear();
        return sdk_status::kProcessingNoMemory;
    }
    const uint32_t stop = tonePoints_[4];
    SdkStatus status = BuildFilmCurve(toneTableA_.data(), kToneTableEntries, static_cast<int32_t>(stop >> 16),
                                      tonePoints_[0], tonePoints_[1], tonePoints_[2], tonePoints_[3], stop);
    if (status != 0) {
        toneTableA_.clear();
        return status;
    }
    uint16_t built = 0;
    status =
        BuildGammaCurve(cameraLine_, toneTableB_.data(), kToneTableEntries, static_cast<int32_t>(stop & 0xFFFF), built);
    if (status != 0) {
        toneTableB_.clear();
        return status;
    }
    maxSampleValue_[1] = built;
    SdkGammaTable gamma;
    status = gamma.SetTable(outputTable_.data(), kOutputTableEntries, 0xFFFF);
    gamma.SetGamma(outputGamma_);
    if (status == 0) status = gamma.Build();
    if (status != 0) outputTable_.clear();
    return status;
}

// The calibration file's name, once the pipeline's stages know it, becomes the descriptor's
// calibration text.
SdkStatus SdkImageBase::TakeCalibrationName()
{
    const CalibrationName& name = pipeline_->Get<PipelineParam::CalibrationFileName>();
    if (name.length == 0) return sdk_status::kOk;
    return StoreText(name.text, std::min<uint32_t>(name.length, sizeof name.text), calibrationText_,
                     info_.calibrationLength, info_.calibrationText);
}

SdkStatus SdkImageBase::PrimePipeline()
{
    if (cameraLine_ == 2) unpackLevel_ = 0;
    SdkImagePipeline& p = *pipeline_;
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::MosaicData>(info_.colorFlag),
        p.Set<PipelineParam::SensorKind>(cameraLine_),
        p.Set<PipelineParam::SourceImage>(this),
        p.Set<PipelineParam::OutputWindow>(outputWindow_),
        p.Set<PipelineParam::ClickBalance>(clickReference_),
        p.Set<PipelineParam::WhiteBalance>(wbNeutral_),
        p.Set<PipelineParam::GreyBalance>(BalanceTriple{}),
        p.Set<PipelineParam::UnpackLevel>(unpackLevel_),
        p.Set<PipelineParam::RasterWidth>(rawGeometry_.width),
        p.Set<PipelineParam::RasterHeight>(rawGeometry_.height),
        p.Set<PipelineParam::MaxSampleValue>(maxSampleValue_[0]),
        p.Set<PipelineParam::ShadingCoefficients>(shading_[0]),
        p.Set<PipelineParam::ShadingCoefficients2>(shading_[1]),
        p.Set<PipelineParam::CalibrationFolder>(processingFolder_),
        p.Set<PipelineParam::CalibrationModel>(calibrationModel_),
        p.Set<PipelineParam::ThumbnailPlane>(ThumbnailPlaneRecord{greyThumbnailStrip_[0], greyThumbnailStrip_[1]}),
        p.Set<PipelineParam::ThumbnailComponents>(thumbnailStrips_),
        p.Set<PipelineParam::RasterLeadBytes>(rawGeometry_.offset),
        p.Set<PipelineParam::ColorLimit>(TableView<uint16_t>(toneTableA_)),
        p.Set<PipelineParam::ColorParamA>(TableView<uint16_t>(outputTable_)),
        p.Set<PipelineParam::ThumbnailData>(TableView<uint8_t>(thumbnail_)),
        // The curve last: a pipeline sets its unpack tables up from it and the values above.
        p.Set<PipelineParam::CompandTable>(TableView<uint16_t>(tagValues_)),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::ReadTagValues(uint32_t elementSize, uint32_t offset, uint32_t count,
                                      std::vector<uint16_t>& values, const uint8_t* header, uint32_t headerLength)
{
    values.clear();
    if (count == 0 || elementSize == 0) return sdk_status::kFileCorrupt;
    std::vector<uint8_t> raw;
    SdkStatus status = ReadTagBytes(offset, uint64_t{elementSize} * count, raw, header, headerLength);
    if (status == sdk_status::kFileCorrupt || status == sdk_status::kFileNoMemory) return status;
    try {
        values.resize(count);
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (elementSize < 2) {
            values[i] = raw[i];
        } else {
            const uint8_t* p = &raw[size_t{i} * elementSize];
            values[i] = Platform::Load16(p, FileOrder());
        }
    }
    return status;
}

SdkStatus SdkImageBase::ReadTagBytes(uint32_t offset, uint64_t byteCount, std::vector<uint8_t>& bytes,
                                     const uint8_t* header, uint32_t headerLength)
{
    bytes.clear();
    if (offset > fileSize_ || byteCount > fileSize_ - offset) return sdk_status::kFileCorrupt;
    try {
        bytes.resize(static_cast<size_t>(byteCount));
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    if (header != nullptr && uint64_t{offset} + byteCount <= headerLength) {
        if (byteCount != 0) std::memcpy(bytes.data(), header + offset, bytes.size());
        return sdk_status::kOk;
    }
    return ReadEntry(bytes.data(), offset, byteCount);
}

}  // namespace TethrixSdk
