#include "raw_image/pipeline/SdkImagePipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/RenderExecutor.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkFlatFieldCorrection.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/SdkShadingCorrection.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint64_t kChunkBytes = 65536;
constexpr int32_t kStripMargin = 4;
constexpr int32_t kFewestStripRows = 6;
constexpr uint32_t kLabSpace = 0x4C616220;  // "Lab "
constexpr uint32_t kLuvSpace = 0x4C757620;  // "Luv "

// A text block of the parameters, cut at its last byte if it has no terminator.
std::string BlockText(const PathBlock& block) { return std::string(block.data(), strnlen(block.data(), block.size())); }

}  // namespace

SdkImagePipeline::SdkImagePipeline() { execution_.buffers = &bufferCache_; }

SdkImagePipeline::~SdkImagePipeline() { ReleaseRaster(); }

// ---- stages ------------------------------------------------------------------------------------------

SdkStatus SdkImagePipeline::SetUpUnpackStage(SdkRawLut8& stage) const
{
    return stage.Setup(params_.UnpackLevel, params_.CompandTable,
                       static_cast<int32_t>(std::min<uint32_t>(params_.RasterWidth, INT32_MAX)),
                       static_cast<int32_t>(std::min<uint32_t>(params_.RasterHeight, INT32_MAX)));
}

SdkStatus SdkImagePipeline::SetCalibrationName()
{
    CalibrationName name;
    char text[DC_PATH_SIZE] = {};
    uint32_t length = 0;
    if (const SdkStatus status = calibration_->GetCalibrationName(length, text)) return status;
    length = std::min<uint32_t>(length, sizeof name.text - 1);
    std::memcpy(name.text, text, length);
    name.length = length;
    params_.CalibrationFileName = name;
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::CreateStages()
{
    if (!mainUnpack_) {
        if (StageAllocAllowed()) mainUnpack_.reset(new (std::nothrow) SdkRawLut8);
        if (!mainUnpack_) return sdk_status::kProcessingNoMemory;
        SdkStatus status = SetUpUnpackStage(*mainUnpack_);
        if (status == 0) {
            const BalanceTriple& w = params_.WhiteBalance;
            status = params_.MosaicData != 0 ? mainUnpack_->SetGains(w[0], w[1], w[2]) : mainUnpack_->BuildGreyTable();
        }
        if (status != 0) return status;
    }
    if (!clickUnpack_) {
        if (StageAllocAllowed()) clickUnpack_.reset(new (std::nothrow) SdkRawLut8);
        if (!clickUnpack_) return sdk_status::kProcessingNoMemory;
        SdkStatus status = SetUpUnpackStage(*clickUnpack_);
        const BalanceTriple& c = params_.ClickBalance;
        if (status == 0) status = clickUnpack_->SetGains(c[0], c[1], c[2]);
        if (status != 0) return status;
    }
    if (calibration_) return sdk_status::kOk;
    const int32_t width = static_cast<int32_t>(std::min<uint32_t>(params_.RasterWidth, INT32_MAX));
    switch (params_.SensorKind) {
    case 0:
    case 1:
        if (StageAllocAllowed()) calibration_.reset(new (std::nothrow) SdkShadingCorrection);
        if (!calibration_) return sdk_status::kProcessingNoMemory;
        return calibration_->SetShading(params_.ShadingCoefficients, params_.ShadingCoefficients2, width,
                                        params_.MaxSampleValue);
    case 2: {
        if (StageAllocAllowed()) calibration_.reset(new (std::nothrow) SdkFlatFieldCorrection);
        if (!calibration_) return sdk_status::kProcessingNoMemory;
        const SdkStatus status =
            calibration_->LoadCalibration(BlockText(params_.CalibrationFolder).c_str(),
                                          BlockText(params_.CalibrationModel).c_str(), width, params_.MaxSampleValue);
        if (status != 0) return status;
        return SetCalibrationName();
    }
    default:
        return sdk_status::kBadMode;
    }
}

SdkStatus SdkImagePipeline::ParameterChanged(PipelineParam code)
{
    const int32_t width = static_cast<int32_t>(std::min<uint32_t>(params_.RasterWidth, INT32_MAX));
    switch (code) {
    case PipelineParam::ClickBalance: {
        if (!clickUnpack_) return sdk_status::kOk;
        const BalanceTriple& c = params_.ClickBalance;
        return clickUnpack_->SetGains(c[0], c[1], c[2]);
    }
    case PipelineParam::WhiteBalance: {
        if (!mainUnpack_) return sdk_status::kOk;
        const BalanceTriple& w = params_.WhiteBalance;
        return mainUnpack_->SetGains(w[0], w[1], w[2]);
    }
    case PipelineParam::GreyBalance:
        return mainUnpack_ ? mainUnpack_->BuildGreyTable() : sdk_status::kOk;
    case PipelineParam::CompandTable: {
        SdkStatus status = mainUnpack_ ? SetUpUnpackStage(*mainUnpack_) : sdk_status::kOk;
        if (status == 0 && clickUnpack_) status = SetUpUnpackStage(*clickUnpack_);
        return status;
    }
    case PipelineParam::ShadingCoefficients:
    case PipelineParam::ShadingCoefficients2:
        if (!calibration_) return sdk_status::kOk;
        return calibration_->SetShading(params_.ShadingCoefficients, params_.ShadingCoefficients2, width,
                                        params_.MaxSampleValue);
    case PipelineParam::CalibrationFolder: {
        if (!calibration_) return sdk_status::kOk;
        const SdkStatus status =
            calibration_->LoadCalibration(BlockText(params_.CalibrationFolder).c_str(),
                                          BlockText(params_.CalibrationModel).c_str(), width, params_.MaxSampleValue);
        return status != 0 ? status : SetCalibrationName();
    }
    default:
        return sdk_status::kOk;
    }
}

SdkStatus SdkImagePipeline::ClassifyBalancePoint(const uint16_t*, int32_t, float, int32_t*) { return sdk_status::kOk; }

SdkStatus SdkImagePipeline::DecodeRaster(int32_t, int32_t, int32_t, int32_t) { return sdk_status::kOk; }

// ---- formats and modes ---------------------------------------------------------------------------

SdkStatus SdkImagePipeline::GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels)
{
    OutputFormat format;
    const SdkStatus status = FindOutputFormat(type, 1, OutputTypeRange::UpTo20, format);
    bytesPerSample = format.bytesPerSample;
    channels = format.channels;
    return status;
}

SdkStatus SdkImagePipeline::GetStripBufferSizes(StripBufferSizes& sizes, int32_t columns, int32_t rows,
                                                int32_t subSample, int32_t bytesPerSample)
{
    const uint64_t c = static_cast<uint64_t>(std::max(columns, 0));
    const uint64_t r = static_cast<uint64_t>(std::max(rows, 0));
    const uint64_t s = static_cast<uint64_t>(std::max(subSample, 1));
    sizes.rawStrip = c * r * static_cast<uint64_t>(std::max(bytesPerSample, 0));
    sizes.wideStrip = c * r * 2;
    sizes.plane1 = (c / s) * (r / s + 2) * 2;
    sizes.plane2 = sizes.plane3 = params_.MosaicData != 0 ? sizes.plane1 : 0;
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::ChooseStageModes(int32_t outputType, int32_t mosaic, StageModes& modes, int32_t subSample,
                                             int32_t colorPath)
{
    modes = StageModes{};
    modes.colour = 2;
    modes.subSampled = subSample > 1 ? 1 : 0;
    modes.tone = 0;
    params_.ColorPath = colorPath;
    const ImageColourRecord* record = params_.ColorRecord;
    const bool profile = record != nullptr && record->front.mode != 0 && record->front.mode != 1;
    if (outputType == output_type::kMosaic) {
        modes.unpack = mosaic != 0 ? 0 : 1;
        modes.passThrough = 1;
        modes.interpolation = 1;
        modes.tone = 2;
        return sdk_status::kOk;
    }
    if (output_type::IsGray(outputType) || output_type::IsRgb(outputType)) {
        if (mosaic == 0) {
            modes.unpack = 1;
            modes.colour = 1;
        } else if (!profile) {
            modes.colour = colorPath == 1 ? 3 : 0;
            modes.tone = 2;
        } else {
            modes.interpolation = 1;
            modes.colour = 4;
        }
        return sdk_status::kOk;
    }
    if (output_type::IsCameraRgb(outputType)) {
        modes.unpack = mosaic != 0 ? 0 : 1;
        modes.interpolation = 1;
        return profile ? sdk_status::kColorModeForOutputType : sdk_status::kOk;
    }
    return sdk_status::kBadOutputType;
}

int32_t SdkImagePipeline::AdjustOutputType(int32_t type) const
{
    const ImageColourRecord* record = params_.ColorRecord;
    if (record == nullptr || record->front.mode == 0 || record->front.mode == 1) return type;
    if (record->channels == 4) {
        if (type == output_type::kRgb8 || type == output_type::kXrgb8 || type == output_type::kBgr8 ||
            type == output_type::kBgrx8)
            return output_type::kQuad8;
        if (type == output_type::kRgb16 || type == output_type::kXrgb16 || type == output_type::kBgr16 ||
            type == output_type::kBgrx16)
            return output_type::kQuad16;
    }
    if (record->targetSpace == kLabSpace || record->targetSpace == kLuvSpace) {
        if (type == output_type::kRgb8 || type == output_type::kBgr8) return output_type::kLab8;
        if (type == output_type::kRgb16 || type == output_type::kBgr16) return output_type::kLab16;
    }
    return type;
}

SdkStatus SdkImagePipeline::PrepareToneTable(SdkLut& lut, int32_t toneMode)
{
    const size_t length = size_t{params_.MaxSampleValue} + 1;
    lut.SetMode(toneMode);
    if (toneMode != 0) return sdk_status::kOk;
    toneTable_.reset();
    toneTable_ = StageAlloc<uint16_t>(length);
    if (!toneTable_) return sdk_status::kProcessingNoMemory;
    return lut.BuildRamp(std::span<uint16_t>(toneTable_.get(), length), 0xFFFF, 1.0f);
}

int32_t SdkImagePipeline::RotationDegrees() const
{
    const float rotation = params_.Rotation;
    if (!std::isfinite(rotation) || rotation < -1.0e6f || rotation > 1.0e6f) return -1;
    return static_cast<int32_t>(rotation);
}

// ---- strips ------------------------------------------------------------------------------------------

SdkStatus SdkImagePipeline::FitStripSize(int32_t subSample, int32_t& size, int32_t total)
{
    if (subSample > 1) {
        if (size < subSample) return sdk_status::kTooFewSamples;
        while (size > 0 && size % subSample != 0) size -= 2;
        return size > 0 ? sdk_status::kOk : sdk_status::kTooFewSamples;
    }
    while (size > 0 && total % size != 0 && total % size < kFewestStripRows) size -= 2;
    return size >= kFewestStripRows ? sdk_status::kOk : sdk_status::kTooFewSamples;
}

SdkStatus SdkImagePipeline::PlanStrips(uint32_t bufferBytes, int32_t, int32_t, int32_t windowWidth,
                                       int32_t windowHeight, StripPlan& plan, int32_t rotation, int32_t padBytes,
                                       int32_t outputType)
{
    plan = StripPlan{};
    const int32_t s = params_.SubSample;
    if (s < 1) return sdk_status::kTooFewSamples;
    const int32_t rows = windowHeight - windowHeight % s;
    const int32_t columns = windowWidth - windowWidth % s;
    int32_t bytesPerSample = 0, channels = 0;
    if (const SdkStatus status = GetOutputFormat(outputType, bytesPerSample, channels)) return status;
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return sdk_status::kBadRotation;
    if (rows <= 0 || columns <= 0) return sdk_status::kTooFewSamples;
    const bool upright = rotation == 0 || rotation == 180;
    const int64_t across = upright ? columns : rows;
    const int64_t rowBytes = across / s * bytesPerSample * channels + std::max(padBytes, 0);
    if (rowBytes <= 0) return sdk_status::kTooFewSamples;
    int64_t strip = static_cast<int64_t>(bufferBytes) / rowBytes * s;
    strip = std::min<int64_t>(strip, INT32_MAX - 1);
    if (strip & 1) --strip;
    if (strip <= 0) return sdk_status::kTooFewSamples;
    auto size = static_cast<int32_t>(strip);
    const int32_t total = upright ? rows : columns;
    if (const SdkStatus status = FitStripSize(s, size, total)) return status;
    const int32_t remainder = total % size;
    plan.stripCount = total / size + (remainder != 0 ? 1 : 0);
    if (upright) {
        plan.stripRows = size;
        plan.stripColumns = columns;
        plan.lastStripRows = remainder != 0 ? remainder : size;
        plan.lastStripColumns = columns;
    } else {
        plan.stripRows = rows;
        plan.stripColumns = size;
        plan.lastStripRows = rows;
        plan.lastStripColumns = remainder != 0 ? remainder : size;
    }
    const bool processed = params_.OutputType != output_type::kMosaic;
    plan.rowMargin = processed ? kStripMargin : 0;
    plan.columnMargin = processed && s <= 1 && params_.MosaicData != 0 ? kStripMargin : 0;
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::GetStripSourceRect(int32_t index, const StripPlan& plan, int32_t windowX, int32_t windowY,
                                               int32_t, int32_t, StripRect& rect, int32_t rotation,
                                               const RegionClip& clip)
{
    const int64_t overlap = static_cast<int16_t>(clip.overlapRows);
    return StripRectWithMargins(index, plan, windowX, windowY, rotation, overlap + plan.rowMargin, plan.columnMargin,
                                rect);
}

SdkStatus SdkImagePipeline::StripRectWithMargins(int32_t index, const StripPlan& plan, int32_t windowX, int32_t windowY,
                                                 int32_t rotation, int64_t rowMargin, int64_t columnMargin,
                                                 StripRect& rect)
{
    int32_t k = index;
    if (rotation == 180 || rotation == 270)
        k = plan.stripCount - 1 - index;
    else if (rotation != 0 && rotation != 90)
        return sdk_status::kBadRotation;
    const bool last = k == plan.stripCount - 1;
    const int64_t mr = rowMargin, mc = columnMargin;
    int64_t x = 0, y = 0, width = 0, height = 0;
    if (rotation == 0 || rotation == 180) {
        x = int64_t{windowX} - mc;
        width = int64_t{plan.stripColumns} + 2 * mc;
        y = int64_t{windowY} + int64_t{k} * plan.stripRows - mr;
        height = int64_t{last ? plan.lastStripRows : plan.stripRows} + 2 * mr;
    } else {
        y = int64_t{windowY} - mr;
        height = int64_t{plan.stripRows} + 2 * mr;
        x = int64_t{windowX} + int64_t{k} * plan.stripColumns - mc;
        width = int64_t{last ? plan.lastStripColumns : plan.stripColumns} + 2 * mc;
    }
    if (!FitsInt16(x) || !FitsInt16(y) || !FitsInt16(width) || !FitsInt16(height)) return sdk_status::kTooFewSamples;
    rect = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
            static_cast<int16_t>(height)};
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::RunStrips(StripRender& render, const SdkImageBuffer& buffer,
                                      const SdkRenderProgress* progress)
{
    return RenderExecutor(render, execution_).Run(buffer, progress);
}

// ---- raster --------------------------------------------------------------------------------------

SdkStatus SdkImagePipeline::LoadRawData(void* buffer, int32_t chunkCount, int32_t* done, int32_t bytesPerSample)
{
    if (done != nullptr) *done = 0;
    const uint64_t storedEnd = uint64_t{params_.RasterLeadBytes} + params_.RasterDataBytes;
    // A raster that a decode replaced by fewer bytes than the stored ones is taken anew before
    // they are loaded again.
    if (raster_ != nullptr && rasterOwned_ && rasterOrigin_ + loaded_ < storedEnd &&
        rasterOrigin_ + rasterCapacity_ < storedEnd)
        ReleaseRaster();
    if (raster_ == nullptr) {
        if (const SdkStatus status = CheckStoredBytes()) return status;
        loaded_ = 0;
        decoded_ = false;
        decodedEnd_ = 0;
        rasterCapacity_ = 0;
        rasterOrigin_ = 0;
        if (buffer != nullptr) {
            raster_ = static_cast<uint8_t*>(buffer);
            rasterOwned_ = false;
        } else if (const SdkStatus status = AllocateRaster(bytesPerSample)) {
            return status;
        }
    }
    const uint64_t total = storedEnd > rasterOrigin_ ? storedEnd - rasterOrigin_ : 0;
    uint64_t read = total > loaded_ ? total - loaded_ : 0;
    if (chunkCount > 0) read = std::min(read, static_cast<uint64_t>(chunkCount) * kChunkBytes);
    if (read != 0) {
        SdkImageBase* image = params_.SourceImage;
        const SdkStatus status = image != nullptr
                                     ? image->ReadFileBytes(raster_ + loaded_, rasterOrigin_ + loaded_, read)
                                     : sdk_status::kInvalid;
        if (status != 0) {
            ReleaseRaster();
            return status;
        }
        loaded_ += read;
    }
    if (loaded_ >= total && done != nullptr) *done = 1;
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::CheckStoredPixels() const
{
    const uint64_t pixels = uint64_t{params_.RasterWidth} * params_.RasterHeight;
    return params_.RasterDataBytes < pixels ? sdk_status::kRasterIncomplete : sdk_status::kOk;
}

// The stored bytes lie in the file and can hold what the pipeline renders of them: checked before
// anything is taken for them, so that no size a file claims is allocated on trust.
SdkStatus SdkImagePipeline::CheckStoredBytes() const
{
    const SdkImageBase* image = params_.SourceImage;
    if (image == nullptr) return sdk_status::kInvalid;
    if (uint64_t{params_.RasterLeadBytes} + params_.RasterDataBytes > image->FileSize())
        return sdk_status::kFileCorrupt;
    return CheckStoredPixels();
}

uint64_t SdkImagePipeline::OwnedRasterBytes(uint64_t dataStart, int32_t bytesPerSample) const
{
    const uint64_t pixels =
        uint64_t{params_.RasterWidth} * params_.RasterHeight * static_cast<uint64_t>(std::max(bytesPerSample, 1));
    return dataStart + std::max(pixels, uint64_t{params_.RasterDataBytes});
}

// Zeroed, with a guard on both sides; the stored data starts on an even address, so that 16-bit
// samples decode in place whatever the lead.
SdkStatus SdkImagePipeline::AllocateRaster(int32_t bytesPerSample)
{
    const uint64_t lead = params_.RasterLeadBytes;
    const uint64_t origin = RasterFromFileStart() ? 0 : lead - std::min(lead, kLeadTailBytes);
    const uint64_t dataStart = lead - origin;
    const uint64_t capacity = OwnedRasterBytes(dataStart, bytesPerSample);
    if (capacity > kLargestBuffer) return sdk_status::kProcessingNoMemory;
    const uint64_t alignment = dataStart & 1;
    rasterStorage_ = StageAllocZeroed<uint8_t>(static_cast<size_t>(capacity + 2 * kRasterGuardBytes + alignment));
    if (!rasterStorage_) return sdk_status::kProcessingNoMemory;
    raster_ = rasterStorage_.get() + kRasterGuardBytes + alignment;
    rasterOwned_ = true;
    rasterCapacity_ = capacity;
    rasterOrigin_ = origin;
    return sdk_status::kOk;
}

void SdkImagePipeline::AdoptDecodedRaster(std::unique_ptr<uint8_t[]> storage, uint64_t bytes)
{
    rasterStorage_ = std::move(storage);
    raster_ = rasterStorage_.get();
    rasterOwned_ = true;
    rasterCapacity_ = bytes;
    rasterOrigin_ = 0;
    loaded_ = uint64_t{params_.RasterLeadBytes} + params_.RasterDataBytes;
    decoded_ = true;
    decodedEnd_ = bytes;
}

void SdkImagePipeline::ReleaseRaster()
{
    loaded_ = 0;
    decoded_ = false;
    decodedEnd_ = 0;
    rasterCapacity_ = 0;
    rasterOrigin_ = 0;
    rasterStorage_.reset();
    raster_ = nullptr;
    rasterOwned_ = false;
}

SdkStatus SdkImagePipeline::ResetDecodedRaster()
{
    if (decoded_) {
        loaded_ = 0;
        decoded_ = false;
        decodedEnd_ = 0;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::CopyRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination,
                                       int32_t bytesPerSample, int32_t mode, uint32_t leadBytes, RegionClip& clip) const
{
    clip.top = clip.bottom = 0;
    if (raster_ == nullptr || destination == nullptr || width <= 0 || height <= 0) return sdk_status::kOk;
    const int64_t bps = std::max(bytesPerSample, 1);
    const int64_t rowBytes = int64_t{width} * bps;
    const int64_t rasterRows = params_.RasterHeight;
    const int64_t rasterRowBytes = int64_t{params_.RasterWidth} * bps;
    const auto extent = static_cast<int64_t>(RasterExtent());
    const auto origin = static_cast<int64_t>(rasterOrigin_);
    ForEachRowRange(execution_, 0, height, [&](int32_t firstRow, int32_t endRow) {
        for (int64_t r = firstRow; r < endRow; ++r) {
            const int64_t rasterRow = int64_t{y} + r;
            uint8_t* out = destination + r * rowBytes;
            if (rasterRow < 0 || rasterRow >= rasterRows) {
                std::memset(out, 0, static_cast<size_t>(rowBytes));
                continue;
            }
            // Only bytes that were loaded (or decoded) are read; anything around them reads as 0.
            const int64_t from = int64_t{leadBytes} - origin + rasterRow * rasterRowBytes + int64_t{x} * bps;
            const int64_t first = std::clamp<int64_t>(std::clamp<int64_t>(from, 0, extent), from, from + rowBytes);
            const int64_t end =
                std::clamp<int64_t>(std::clamp<int64_t>(from + rowBytes, 0, extent), first, from + rowBytes);
            std::memset(out, 0, static_cast<size_t>(first - from));
            std::memcpy(out + (first - from), raster_ + first, static_cast<size_t>(end - first));
            std::memset(out + (end - from), 0, static_cast<size_t>(from + rowBytes - end));
        }
    });
    clip.top = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{y}, 0, height));
    clip.bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height - rasterRows, 0, height));
    if (bytesPerSample == 1 && mode == 2) {
        auto* wide = reinterpret_cast<uint16_t*>(destination);
        for (int64_t i = int64_t{width} * height - 1; i >= 0; --i) {
            const uint16_t value = destination[i];
            std::memcpy(wide + i, &value, sizeof value);
        }
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
