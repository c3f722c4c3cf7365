// The JPEG image: construction, the header read of the three IFDs in the APP1 segment, the
// output types, and the extension and hidden values of a developed image.
#include "raw_image/raw_classes/SdkJpegImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/SdkImageClassTable.h"
#include "raw_image/pipeline/SdkJpegPipeline.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kMaxText1009 = 512;
constexpr int32_t kAbsent = -9999;
constexpr int32_t kUnknownFamily = 4;

bool IsAbsent(float value) { return value == static_cast<float>(kAbsent); }

template <typename T>
SdkStatus Report(void* record, T value)
{
    std::memcpy(record, &value, sizeof value);
    return sdk_status::kOk;
}

}  // namespace

SdkJpegImage::SdkJpegImage(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : SdkImageBase(source, settings)
{
    SetJpegDefaults();
}

SdkJpegImage::~SdkJpegImage() = default;

void SdkJpegImage::SetJpegDefaults()
{
    info_.entryKind = kKindJpeg;
    PutColourSpace(info_.colorSpace, "sRGB");
    balance_ = WhiteBalanceRecord{};
    balance_.illuminant = 1;
    lastRequest_ = balance_;
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kJpegWhiteBalanceFile);
    exposureSupported_ = 0;
}

SdkStatus SdkJpegImage::ResetJpegState()
{
    SetJpegDefaults();
    return sdk_status::kOk;
}

SdkStatus SdkJpegImage::ReportUnknownModel() { return sdk_status::kJpegFileCorrupt; }
SdkStatus SdkJpegImage::MapStatus(SdkStatus status) { return MapImageError(status); }
SdkStatus SdkJpegImage::NotSupported() { return sdk_status::kJpegNotSupported; }

SdkStatus SdkJpegImage::CreatePipeline()
{
    if (pipeline_) return sdk_status::kOk;
    pipeline_.reset(new (std::nothrow) SdkJpegPipeline);
    return pipeline_ ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus SdkJpegImage::SetCapabilities(int32_t)
{
    info_.capabilities = kCapabilityWord;
    return sdk_status::kOk;
}

// ---- header read -----------------------------------------------------------------------------

SdkStatus SdkJpegImage::ReadHeader(const uint8_t* header, uint32_t headerLength)
{
    headerLength_ = headerLength;
    writtenUnit_ = markers_.app0Position != 0 ? markers_.densityUnit : 0;
    writtenDensity_ = markers_.app0Position != 0 ? markers_.xDensity : 0;
    if (const SdkStatus status = CreatePipeline(); status != 0) return status;
    if (const SdkStatus status =
            SdkImagePipeline::FirstFailure({pipeline_->Set<PipelineParam::SourceImage>(this),
                                            pipeline_->Set<PipelineParam::RasterPublish>(&renderRecord_.raster)}))
        return status;

    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = reader.CheckHeader(header, headerLength, firstIfd); status != 0) return status;
    SdkTiffHeader ifd0;
    if (const SdkStatus status =
            reader.ParseIfd(header, headerLength, firstIfd, ifd0, &resolution_.entries, nullptr, true);
        status != 0)
        return status;
    firstIfdOffset_ = firstIfd;
    ifdOffsets_[0] = firstIfd;
    ifdEntryCounts_[0] = ifd0.EntryCount;
    if (const SdkStatus status = LoadResolution()) return status;
    bigEndian_ = reader.IsBigEndian() ? 1 : 0;
    if (const SdkStatus status = ReadRawIfd(ifd0, header, headerLength); status != 0) return status;

    SdkTiffHeader maker;
    if (const SdkStatus status =
            reader.ParseIfd(header, headerLength, ifd0.MakerIfdOffset, maker, nullptr, nullptr, true);
        status != 0)
        return status;
    ifdOffsets_[1] = ifd0.MakerIfdOffset;
    ifdEntryCounts_[1] = maker.EntryCount;
    TakeCaptureValues(ifd0, maker);
    if (const SdkStatus status = ReadMakerIfd(maker, header, headerLength); status != 0) return status;

    SdkTiffHeader ifd1;
    if (const SdkStatus status =
            reader.ParseIfd(header, headerLength, ifd0.NextIfdOffset, ifd1, nullptr, nullptr, true);
        status != 0)
        return status;
    ifdOffsets_[2] = ifd0.NextIfdOffset;
    ifdEntryCounts_[2] = ifd1.EntryCount;
    if (const SdkStatus status = ReadMainIfd(ifd1, header, headerLength); status != 0) return status;

    if (const SdkStatus status = pipeline_->CreateStages(); status != 0) return status;
    rawGeometrySaved_ = rawGeometry_;
    SetCapabilityBits(kNotOnScsiCameraCapability, !LiesOnScsiCamera());
    SetCapabilityBits(kConversionCapability, false);
    return MapStatus(sdk_status::kOk);
}

SdkStatus SdkJpegImage::TakeTexts(const SdkTiffHeader& ifd0)
{
    descriptionPosition_ =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{ifd0.ImageDescriptionOffset} + jpegOffset_, UINT32_MAX));
    descriptionCount_ = ifd0.ImageDescriptionCount;
    const auto bounded = [](uint32_t count, size_t capacity) {
        return static_cast<uint32_t>(std::min<size_t>(count, capacity));
    };
    SdkStatus status =
        StoreText(ifd0.ImageDescription, bounded(ifd0.ImageDescriptionCount, sizeof ifd0.ImageDescription),
                  description_, info_.descriptionLength, info_.description);
    if (status == 0)
        status = StoreText(ifd0.Software, bounded(ifd0.SoftwareCount, sizeof ifd0.Software), software_,
                           info_.softwareLength, info_.software);
    if (status == 0)
        status =
            StoreText(ifd0.Model, bounded(ifd0.ModelCount, sizeof ifd0.Model), model_, info_.modelLength, info_.model);
    if (status == 0)
        status = StoreText(ifd0.Model2, bounded(ifd0.Model2Count, sizeof ifd0.Model2), model2_, info_.model2Length,
                           info_.model2);
    SdkTimeFields time;
    ParseDateTimeText(ifd0.DateTime, sizeof ifd0.DateTime, time);
    for (int i = 0; i < 9; ++i) info_.dateTime[i] = static_cast<uint16_t>(time.fields[i]);
    return status;
}

SdkStatus SdkJpegImage::ReadRawIfd(const SdkTiffHeader& ifd0, const uint8_t*, uint32_t)
{
    rawGeometry_ = RawGeometry{};
    rawGeometry_.width = ifd0.ImageWidth;
    rawGeometry_.height = ifd0.ImageLength;
    info_.geometry.width = ifd0.ImageWidth;
    info_.geometry.height = ifd0.ImageLength;
    info_.colorFlag = ifd0.SamplesPerPixel == 3 ? 1 : 0;
    PutColourSpace(info_.colorSpace, IsColour() ? "sRGB" : "GRAY");
    if (const SdkStatus status = SetCapabilities(info_.colorFlag)) return status;
    if (const SdkStatus status = TakeTexts(ifd0); status != 0) return status;

    const std::string model(info_.model, info_.modelLength);
    int32_t reserved = 0;
    info_.family = LookUpModel(model.substr(0, model.find('\0')).c_str(), &reserved, &info_.modelId);
    const SdkStatus result = info_.family == kUnknownFamily ? ReportUnknownModel() : sdk_status::kOk;

    info_.number = static_cast<int32_t>(ifd0.ImageNumber);
    // The stream must lie in the file: its lead (the TIFF start and the strip offset) and its
    // bytes are added in 64 bits.
    const uint64_t lead = uint64_t{jpegOffset_} + ifd0.StripOffsets[0];
    const uint64_t end = lead + ifd0.StripByteCounts[0];
    if (end > fileSize_ || end > UINT32_MAX) return MapStatus(sdk_status::kFileCorrupt);
    rawGeometry_.offset = static_cast<uint32_t>(lead);
    rawGeometry_.byteCount = ifd0.StripByteCounts[0];
    rawGeometry_.bytesPerSample = 3;
    info_.rawByteCount = ifd0.StripByteCounts[0];
    // The files of the camera families may carry quantisation tables of their own.
    versionFlags_[0] = 0;

    SdkImagePipeline& p = *pipeline_;
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::MosaicData>(info_.colorFlag),
        p.Set<PipelineParam::RasterCompressed>(ifd0.Compression == 7 ? 1 : 0),
        p.Set<PipelineParam::RasterDataBytes>(ifd0.StripByteCounts[0]),
        p.Set<PipelineParam::CompandTable>(TableView<uint16_t>{}),
        p.Set<PipelineParam::RasterWidth>(ifd0.ImageWidth),
        p.Set<PipelineParam::RasterHeight>(ifd0.ImageLength),
        p.Set<PipelineParam::RasterLeadBytes>(rawGeometry_.offset),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    if (result != 0) return result;
    return LoadIptcBlock(ifd0);
}

void SdkJpegImage::TakeCaptureValues(const SdkTiffHeader& ifd0, const SdkTiffHeader& maker)
{
    CaptureValues& c = capture_;
    c.captureBalanceMode = maker.CaptureBalanceMode;
    c.captureSetting = maker.CaptureSetting;
    c.extension3Value = maker.Extension3Value;
    c.extension3Position = maker.Extension3Value == kAbsent ? 0 : maker.Extension3ValuePos + jpegOffset_;
    c.value1010 = maker.Extension10Value;
    c.value1011 = maker.Extension11Value;
    c.value1012 = maker.Extension12Value;
    c.value1013 = maker.Extension13Value;
    c.exposureIndex = ifd0.ExposureIndex;
    c.fNumber = ifd0.FNumber;
    c.exposureTime[0] = ifd0.ExposureTimeNum;
    c.exposureTime[1] = ifd0.ExposureTimeDen;
    c.exposureBias = ifd0.ExposureBiasValue;
    c.meteringMode = ifd0.MeteringMode;
    c.flash = ifd0.Flash;
    c.exposureProgram = ifd0.ExposureProgram;
    c.subjectDistance = ifd0.SubjectDistance;
    c.focalLength = ifd0.FocalLength;
}

// Texts outside the header bytes are left out; a text too long is cut at `maximum`.
SdkStatus SdkJpegImage::CopyHeaderText(const uint8_t* header, uint32_t headerLength, uint64_t offset, uint64_t count,
                                       uint32_t maximum, std::vector<char>& storage, uint32_t& lengthField,
                                       const char*& pointerField)
{
    count = std::min<uint64_t>(count, maximum);
    if (count == 0 || offset > headerLength || count > headerLength - offset) return sdk_status::kOk;
    const auto* text = reinterpret_cast<const char*>(header + offset);
    const auto length = static_cast<uint32_t>(strnlen(text, static_cast<size_t>(count)));
    return StoreText(text, length, storage, lengthField, pointerField);
}

SdkStatus SdkJpegImage::ReadMakerIfd(const SdkTiffHeader& maker, const uint8_t* header, uint32_t headerLength)
{
    if (maker.TextAOffset != 0) {
        const SdkStatus status = CopyHeaderText(header, headerLength, maker.TextAOffset, maker.TextACount,
                                                UINT32_MAX - 1, text1001_, info_.textALength, info_.textA);
        if (status != 0) return status;
    }
    if (maker.TextBOffset != kAbsent) {
        SdkStatus status = sdk_status::kOk;
        if (maker.TextBCount <= 4) {
            // A short text stands in the entry's value field, in the file's byte order.
            uint8_t bytes[4];
            Platform::Store32(bytes, static_cast<uint32_t>(maker.TextBOffset), FileOrder());
            status =
                CopyHeaderText(bytes, 4, 0, maker.TextBCount, kMaxText1009, text1009_, info_.textBLength, info_.textB);
        } else {
            status = CopyHeaderText(header, headerLength, static_cast<uint32_t>(maker.TextBOffset), maker.TextBCount,
                                    kMaxText1009, text1009_, info_.textBLength, info_.textB);
        }
        if (status != 0) return status;
    }
    WindowToWholeNetFrame();
    int32_t bytesPerSample = 0, channels = 0;
    if (const SdkStatus status = pipeline_->GetOutputFormat(info_.outputType, bytesPerSample, channels)) return status;
    info_.geometry.bytesPerSample = static_cast<uint32_t>(bytesPerSample);
    info_.geometry.channels = static_cast<uint32_t>(channels);

    settingsBlockPosition_ = 0;
    const uint64_t blockAt = maker.SettingsRecordOffset;
    const bool inHeader = blockAt != 0 && blockAt + kSettingsBlockBytes <= headerLength;
    if (inHeader) {
        std::memcpy(settingsBlock_.data(), header + blockAt, kSettingsBlockBytes);
        settingsBlockPosition_ = static_cast<uint32_t>(blockAt + jpegOffset_);
    }
    if (const SdkStatus status = ReadSettingsBlock(inHeader)) return status;

    for (size_t k = 0; k < presetTriples_.size(); ++k)
        std::copy(maker.PresetTriples[k], maker.PresetTriples[k] + 6, presetTriples_[k].begin());
    SdkImagePipeline& p = *pipeline_;
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::OutputWindow>(outputWindow_),
        p.Set<PipelineParam::ClickBalance>(BalanceTriple{}),
        p.Set<PipelineParam::WhiteBalance>(BalanceTriple{balance_.values[0], balance_.values[1], balance_.values[2]}),
        p.Set<PipelineParam::GreyBalance>(BalanceTriple{}),
        p.Set<PipelineParam::ColorLimit>(TableView<uint16_t>{}),
        p.Set<PipelineParam::CaptureSetting>(static_cast<int32_t>(maker.CaptureSetting)),
        p.Set<PipelineParam::CaptureBalanceMode>(static_cast<int32_t>(maker.CaptureBalanceMode)),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

// IFD1: the thumbnail strip, interleaved RGB, copied from the header bytes.
SdkStatus SdkJpegImage::ReadMainIfd(const SdkTiffHeader& ifd1, const uint8_t* header, uint32_t headerLength)
{
    const uint64_t width = ifd1.ImageWidth;
    const uint64_t height = ifd1.ImageLength;
    const uint64_t offset = ifd1.StripOffsets[0];
    const uint64_t bytes = ifd1.StripByteCounts[0];
    if (bytes < 3 * width * height || offset > headerLength || bytes > headerLength - offset)
        return MapStatus(sdk_status::kFileCorrupt);
    try {
        thumbnail_.assign(header + offset, header + offset + bytes);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    thumbnailStrips_ = {};
    thumbnailStrips_[2] = static_cast<uint32_t>(offset);
    thumbnailStrips_[3] = static_cast<uint32_t>(bytes);
    thumbnailStrips_[6] = static_cast<uint32_t>(width);
    thumbnailStrips_[7] = static_cast<uint32_t>(height);
    info_.geometry.thumbnailWidth = static_cast<uint32_t>(width);
    info_.geometry.thumbnailHeight = static_cast<uint32_t>(height);
    SdkImagePipeline& p = *pipeline_;
    SdkStatus status = p.Set<PipelineParam::ThumbnailComponents>(thumbnailStrips_);
    if (status == 0) status = p.Set<PipelineParam::ThumbnailData>(TableView<uint8_t>(thumbnail_));
    return status;
}

// ---- saved settings ---------------------------------------------------------------------------

SdkStatus SdkJpegImage::ResetOutputSettings()
{
    const SdkStatus typed = SetImageType(IsColour() ? 4 : 2, 0);
    const SdkStatus turned = pipeline_ ? pipeline_->Set<PipelineParam::Rotation>(0.0f) : sdk_status::kOk;
    WindowToWholeNetFrame();
    balance_ = WhiteBalanceRecord{};
    balance_.illuminant = 1;
    return SdkImagePipeline::FirstFailure({typed, turned});
}

// Bytes 0 to 33 of the camera's settings record: checksum, version, output type, balance,
// rotation, window, the active size and margins of the image it was saved for.
SdkStatus SdkJpegImage::ReadSettingsBlock(bool present)
{
    const std::array<uint8_t, kSettingsBlockBytes>& b = settingsBlock_;
    uint32_t sum = 0;
    bool anySet = false;
    for (size_t i = 1; i < kSettingsBlockBytes; ++i) {
        sum += b[i];
        anySet = anySet || b[i] != 0;
    }
    bool valid = present && anySet && b[0] == (sum & 0xFF);
    const auto be16 = [&](size_t at) { return int32_t{Platform::LoadBig16(&b[at])}; };
    if (valid) {
        const uint8_t version = b[1];
        const uint8_t preset = b[3];
        if (b[2] > 16 || version < 1 || version > 3)
            valid = false;
        else if (version == 1 ? (preset < 1 || preset > 7) : preset > 9)
            valid = false;
    }
    if (!valid) {
        const SdkStatus status = ResetOutputSettings();
        SetCapabilityBits(0x02, false);
        return status;
    }
    if (SetImageType(b[2], 0) != 0) {
        if (const SdkStatus status = SetImageType(IsColour() ? 4 : 2, 0)) return status;
    }
    const int32_t rotation = be16(10);
    if (const SdkStatus status = pipeline_->Set<PipelineParam::Rotation>(static_cast<float>(StoredRotation(rotation))))
        return status;
    SavedWindow window{be16(12), be16(14), be16(16), be16(18), b[25], b[24]};
    const bool accepted = AcceptSavedWindow(window, be16(20), be16(22));
    const SdkRect16 taken{static_cast<uint16_t>(window.x), static_cast<uint16_t>(window.y),
                          static_cast<uint16_t>(window.width), static_cast<uint16_t>(window.height)};
    if (accepted && StoredWindowFits(taken))
        outputWindow_ = taken;
    else
        WindowToWholeNetFrame();
    SetCapabilityBits(0x02, true);
    return sdk_status::kOk;
}

bool SdkJpegImage::AcceptSavedWindow(SavedWindow& window, int32_t savedWidth, int32_t savedHeight) const
{
    // A frame whose margins leave no pixels (or that is wider than the saved one) takes no
    // saved window; every scaled value is clamped before it becomes an integer.
    const int64_t width = int64_t{rawGeometry_.width} - rawGeometry_.left - rawGeometry_.right;
    const int64_t height = int64_t{rawGeometry_.height} - rawGeometry_.top - rawGeometry_.bottom;
    if (savedWidth <= 0 || width <= 0 || height <= 0 || width > savedWidth) return false;
    if (width == savedWidth) return true;
    double r = static_cast<double>(width) / savedWidth;
    if (r < 0.5)
        r = 0.5;
    else if (r < 0.67)
        r = 2.0 / 3.0;
    else if (r > 0.91)
        r = 1.0;
    const int64_t ox = std::max<int64_t>((savedWidth - int64_t{ClampToInt32(static_cast<double>(width) / r)}) / 2, 0);
    const int64_t oy = std::max<int64_t>((savedHeight - int64_t{ClampToInt32(static_cast<double>(height) / r)}) / 2, 0);
    const auto even = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)) & ~1; };
    const auto scaled = [r](int64_t v) { return int64_t{ClampToInt32(r * static_cast<double>(v))}; };
    window.x = even(scaled(int64_t{window.x} - ox - window.marginX) + rawGeometry_.left);
    window.y = even(scaled(int64_t{window.y} - oy - window.marginY) + rawGeometry_.top);
    window.width = even(scaled(window.width));
    window.height = even(scaled(window.height));
    if (window.x + int64_t{window.width} > width) window.width = even(width - window.x);
    if (window.y + int64_t{window.height} > height) window.height = even(height - window.y);
    return true;
}

// ---- output types -----------------------------------------------------------------------------

SdkStatus SdkJpegImage::SetImageType(int32_t type, int32_t)
{
    const bool accepted = IsColour() ? type == output_type::kGray8 || type == output_type::kRgb8 ||
                                           type == output_type::kXrgb8 || type == output_type::kBgr8 ||
                                           type == output_type::kBgrx8
                                     : type == output_type::kGray8;
    if (!accepted) return sdk_status::kBadOutputType;
    // Grey output is decoded as one byte a pixel, colour output as three.
    if ((info_.outputType == output_type::kGray8) != (type == output_type::kGray8)) {
        if (const SdkStatus status = ResetCache()) return status;
    }
    info_.outputType = type;
    if (pipeline_) {
        if (const SdkStatus status = pipeline_->Set<PipelineParam::OutputType>(type)) return status;
    }
    int32_t channels = static_cast<int32_t>(info_.geometry.channels);
    return UpdateColorSpace(type, nullptr, &channels);
}

// ---- white balance ------------------------------------------------------------------------------

SdkStatus SdkJpegImage::SetWhiteBalance(int32_t, const uint16_t*) { return NotSupported(); }
SdkStatus SdkJpegImage::GetWhiteBalance(int32_t*, uint16_t*) { return NotSupported(); }
SdkStatus SdkJpegImage::CalculateWhiteBalance(const SdkRect16*, uint16_t*) { return NotSupported(); }

// A developed image takes explicit values and keeps them; it has no preset values to compute.
SdkStatus SdkJpegImage::SetBalanceRequest(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values12,
                                          uint16_t value3)
{
    if (illuminant == 2) illuminant = lastRequest_.illuminant;
    if (valuesMode == 2) valuesMode = lastRequest_.valuesMode;
    if (valuesMode != 1) return sdk_status::kJpegNoPresetValues;
    balance_.illuminant = illuminant;
    balance_.preset = preset;
    balance_.valuesMode = 1;
    balance_.values[0] = static_cast<uint16_t>(values12);
    balance_.values[1] = static_cast<uint16_t>(values12 >> 16);
    balance_.values[2] = value3;
    lastRequest_ = balance_;
    return sdk_status::kOk;
}

SdkStatus SdkJpegImage::WriteWhiteBalanceFile(const char*, const char*)
{
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kJpegWhiteBalanceFile);
    return FromCode(info_.whiteBalanceFileStatus);
}

SdkStatus SdkJpegImage::LoadCache(void* buffer, int32_t chunkCount, int32_t* done)
{
    if (!pipeline_) return sdk_status::kInvalid;
    return pipeline_->LoadRawData(buffer, chunkCount, done, 3);
}

// ---- extension and hidden values ------------------------------------------------------------------

SdkStatus SdkJpegImage::GetExtension(int32_t id, void* record)
{
    if (record == nullptr) return sdk_status::kInvalid;
    const CaptureValues& c = capture_;
    const auto integer = [&](int32_t value) {
        return value == kAbsent ? sdk_status::kTagNotFound : Report(record, value);
    };
    const auto real = [&](float value) { return IsAbsent(value) ? sdk_status::kTagNotFound : Report(record, value); };
    switch (id) {
    case 0:
        return integer(c.captureBalanceMode);
    case 1:
        return Report(record, int32_t{2});
    case 3:
        return integer(c.extension3Value);
    case 4:
        return real(c.exposureIndex);
    case 5:
        return real(c.fNumber);
    case 6:
        if (c.exposureTime[0] == kAbsent) return sdk_status::kTagNotFound;
        std::memcpy(record, c.exposureTime, sizeof c.exposureTime);
        return sdk_status::kOk;
    case 7:
        return real(c.exposureBias);
    case 8:
        return integer(c.meteringMode);
    case 9:
        return integer(c.flash);
    case 10:
        return integer(c.value1010);
    case 11:
        return real(c.value1011);
    case 12:
        return integer(c.value1012);
    case 13:
        return integer(c.value1013);
    case 14:
        return real(c.subjectDistance);
    case 15:
        return integer(c.exposureProgram);
    case 16:
        return real(c.focalLength);
    case 17:
        return Report(record, static_cast<int32_t>(info_.textBLength));
    case 18:
        if (info_.textBLength != 0) std::memcpy(record, text1009_.data(), info_.textBLength);
        return sdk_status::kOk;
    case 20: {
        WhiteBalanceRecord out{};
        out.illuminant = (info_.capabilities & kColourCapability) != 0 ? 1 : 0;
        return Report(record, out);
    }
    case 26:
    case 29:
    case 32:
        return SdkImageBase::GetExtension(id, record);
    case 27:
        return Report(record, int32_t{0});
    default:
        return sdk_status::kNoSuchExtension;
    }
}

SdkStatus SdkJpegImage::SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                                     uintptr_t value5)
{
    switch (id) {
    case 3:
        return WriteExtension3Value(static_cast<int32_t>(value1));
    case 20:
        return SetBalanceRequest(static_cast<int32_t>(value1), static_cast<int32_t>(value2),
                                 static_cast<int32_t>(value3), static_cast<uint32_t>(value4),
                                 static_cast<uint16_t>(value5));
    case 26:
    case 29:
        return SdkImageBase::SetExtension(id, value1, value2, value3, value4, value5);
    default:
        return sdk_status::kExtensionNotTaken;
    }
}

SdkStatus SdkJpegImage::GetHidden(int32_t id, void* value)
{
    if (value == nullptr) return sdk_status::kInvalid;
    switch (id) {
    case 10:
    case 11:
    case 14:
        return SdkImageBase::GetHidden(id, value);
    case 17:
        return Report(value, int32_t{(info_.capabilities & kConversionCapability) != 0 ? 1 : 0});
    default:
        return NotSupported();
    }
}

SdkStatus SdkJpegImage::SetHidden(int32_t id, void* value)
{
    if (id != 17) return NotSupported();
    if (value == nullptr) return sdk_status::kInvalid;
    int32_t on = 0;
    std::memcpy(&on, value, sizeof on);
    SetCapabilityBits(kConversionCapability, on != 0);
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
