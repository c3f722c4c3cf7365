// The plain pipeline's thumbnail render and click-balance measurement.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "raw_image/common/OutputType.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/SdkSensorCorrection.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kThumbnailFirstColumn = 3;
constexpr int32_t kThumbnailFirstRow = 4;
constexpr uint8_t kSaturatedCode = 255;

// The thumbnail's reduction by sensor kind; 0 for a kind without one.
int32_t ReductionOf(int32_t sensorKind)
{
    if (sensorKind == 0 || sensorKind == 1) return 8;
    return sensorKind == 2 ? 16 : 0;
}

}  // namespace

SdkStatus SdkImagePipeline::GetThumbnailSize(int32_t& columns, int32_t& rows) const
{
    const int32_t reduction = ReductionOf(params_.SensorKind);
    columns = rows = 0;
    if (reduction == 0) return sdk_status::kBadMode;
    columns = static_cast<int32_t>(std::min<uint32_t>(params_.RasterWidth, INT16_MAX)) / reduction;
    rows = static_cast<int32_t>(std::min<uint32_t>(params_.RasterHeight, INT16_MAX)) / reduction;
    return sdk_status::kOk;
}

SdkStatus SdkImagePipeline::CheckThumbnailType(int32_t type) const
{
    const bool allowed = params_.MosaicData != 0 ? type >= output_type::kGray8 && type <= output_type::kCameraRgb12
                                                 : output_type::IsGray(type);
    return allowed ? sdk_status::kOk : sdk_status::kBadOutputType;
}

SdkStatus SdkImagePipeline::RenderThumbnail(void* buffer)
{
    if (buffer == nullptr) return sdk_status::kInvalid;
    const PipelineParams& p = params_;
    const bool mosaic = p.MosaicData != 0;
    const int32_t reduction = ReductionOf(p.SensorKind);
    if (reduction == 0 || !mainUnpack_ || !calibration_) return sdk_status::kBadMode;
    const int32_t type = p.OutputType;
    if (const SdkStatus status = CheckThumbnailType(type)) return status;

    const int32_t rasterWidth = static_cast<int32_t>(std::min<uint32_t>(p.RasterWidth, INT16_MAX));
    const int32_t rasterHeight = static_cast<int32_t>(std::min<uint32_t>(p.RasterHeight, INT16_MAX));
    const int32_t columns = rasterWidth / reduction;
    const int32_t rows = rasterHeight / reduction;
    // The unpack writes ceil(width / reduction) samples a row; a partial last column is skipped.
    const int32_t rowLength = (rasterWidth + reduction - 1) / reduction;
    const int32_t rightMargin = rowLength - columns;
    const int32_t formatType = output_type::DevelopedAs(type, mosaic);
    int32_t bytesPerSample = 0, channels = 0;
    if (const SdkStatus status = GetOutputFormat(formatType, bytesPerSample, channels)) return status;
    const int32_t writtenType = AdjustOutputType(type);
    if (const SdkStatus status = GetOutputFormat(writtenType, bytesPerSample, channels)) return status;
    if (p.SourceImage != nullptr) {
        if (const SdkStatus status = p.SourceImage->UpdateColorSpace(type, nullptr, &channels)) return status;
    }
    StageModes modes;
    if (const SdkStatus status = ChooseStageModes(formatType, p.MosaicData, modes, reduction, p.ColorPath))
        return status;
    SdkLut tone;
    tone.SetExecution(execution_);
    if (mosaic) {
        if (const SdkStatus status = PrepareToneTable(tone, modes.tone)) return status;
    }

    // The stored components: 16-bit lengths; each must hold every code the unpack takes.
    const size_t components = mosaic ? 3 : 1;
    std::array<uint64_t, 3> lengths{};
    if (mosaic) {
        for (size_t k = 0; k < 3; ++k) lengths[k] = p.ThumbnailComponents[2 * k + 1] & 0xFFFF;
    } else {
        lengths[0] = p.ThumbnailPlane.bytes & 0xFFFF;
    }
    const uint64_t needed = SdkRawLut8::ThumbnailCodes(rasterWidth, rasterHeight, reduction);
    uint64_t stored = 0;
    for (size_t k = 0; k < components; ++k) {
        if (lengths[k] < needed) return sdk_status::kFileCorrupt;
        stored += lengths[k];
    }
    if (!p.ThumbnailData.Holds(stored)) return sdk_status::kFileCorrupt;

    const bool fourth = output_type::IsQuad(writtenType);
    const uint64_t planeSamples =
        lengths[0] + (mosaic ? lengths[1] + lengths[2] : 0) + (fourth ? (mosaic ? lengths[2] : lengths[0]) : 0);
    std::unique_ptr<uint8_t[]> codes = StageAlloc<uint8_t>(static_cast<size_t>(stored));
    std::unique_ptr<int16_t[]> samples = StageAllocZeroed<int16_t>(static_cast<size_t>(planeSamples));
    if (!codes || !samples) return sdk_status::kProcessingNoMemory;
    std::memcpy(codes.get(), p.ThumbnailData.data(), static_cast<size_t>(stored));
    int16_t* colour2 = samples.get();
    int16_t* green = mosaic ? colour2 + lengths[0] : colour2;
    int16_t* colour3 = mosaic ? green + lengths[1] : colour2;
    int16_t* plane4 = fourth ? (mosaic ? colour3 + lengths[2] : colour2 + lengths[0]) : nullptr;

    SdkStatus status = SdkImagePipeline::FirstFailure(
        {mainUnpack_->SetRowLength(rasterWidth), calibration_->SetRowLength(rasterWidth)});
    if (status != 0) return status;
    if (mosaic) {
        const uint8_t* c2 = codes.get();
        status = mainUnpack_->UnpackThumbnailRgb(c2, c2 + lengths[0], c2 + lengths[0] + lengths[1], colour2, green,
                                                 colour3, 0, rasterHeight, reduction);
        if (status == 0)
            status = calibration_->CorrectThumbnail(colour2, green, colour3, colour2, green, colour3,
                                                    kThumbnailFirstColumn, kThumbnailFirstRow, rasterHeight, reduction);
    } else {
        status = mainUnpack_->UnpackThumbnailGrey(codes.get(), green, 0, rasterHeight, reduction);
        if (status == 0)
            status = calibration_->CorrectThumbnailPlane(green, green, kThumbnailFirstColumn, kThumbnailFirstRow,
                                                         rasterHeight, reduction);
    }
    if (status != 0) return status;

    tone.SetWidth(static_cast<uint16_t>(rowLength));
    tone.SetRows(static_cast<uint16_t>(rows));
    if (mosaic) {
        if (const SdkStatus toned = tone.ApplyToPlanes(colour2, green, colour3)) return toned;
    }

    SdkColorConvertStage colour;
    ColorConvertSettings& c = colour.Settings();
    c.width = static_cast<uint16_t>(columns);
    c.rows = static_cast<uint16_t>(rows);
    c.colorMode = modes.colour;
    c.rightMargin = rightMargin;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = 0x7FFF;
    c.colorPlanes = 1;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = p.ColorLimit;
    c.outputTable = p.ColorParamA;
    c.colorRecord = p.ColorRecord;
    colour.SetExecution(execution_);
    status = colour.Prepare();
    if (status == 0) status = colour.Apply(colour2, green, colour3, plane4);
    if (modes.colour != 2) sdk_status::Ignore(colour.ReleaseTransform(), "the colours are converted by then");
    if (status != 0) return status;

    SdkOutputWriter writer;
    writer.Setup(writtenType, static_cast<float>(RotationDegrees()), 0, rightMargin, p.PadBytes, columns, rows,
                 bytesPerSample, channels);
    return writer.WriteStrip(colour2, green, colour3, plane4, static_cast<uint8_t*>(buffer));
}

SdkStatus SdkImagePipeline::ReadClickRows(const SdkRect16& rect, std::unique_ptr<uint8_t[]>& codes,
                                          std::unique_ptr<int16_t[]>& samples)
{
    const uint64_t width = params_.RasterWidth;
    const uint64_t count = uint64_t{rect.height} * width;
    const uint64_t offset = uint64_t{rect.y} * width + params_.RasterLeadBytes;
    SdkImageBase* image = params_.SourceImage;
    if (image == nullptr) return sdk_status::kInvalid;
    // The rows must lie in the file before room is taken for them.
    if (offset > image->FileSize() || count > image->FileSize() - offset) return sdk_status::kFileCorrupt;
    if (count > kLargestBuffer) return sdk_status::kProcessingNoMemory;
    codes = StageAlloc<uint8_t>(static_cast<size_t>(count));
    samples = StageAllocZeroed<int16_t>(static_cast<size_t>(count));
    if (!codes || !samples) return sdk_status::kProcessingNoMemory;
    return image->ReadFileBytes(codes.get(), offset, count);
}

SdkStatus SdkImagePipeline::MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext&)
{
    if (values == nullptr) return sdk_status::kInvalid;
    if (!clickUnpack_ || !calibration_) return sdk_status::kBadMode;
    const PipelineParams& p = params_;
    if (uint64_t{rect.x} + rect.width > p.RasterWidth || uint64_t{rect.y} + rect.height > p.RasterHeight)
        return sdk_status::kWindowPastFrame;
    std::unique_ptr<uint8_t[]> codes;
    std::unique_ptr<int16_t[]> samples;
    if (const SdkStatus status = ReadClickRows(rect, codes, samples)) return status;

    const int32_t width = static_cast<int32_t>(p.RasterWidth);
    for (int32_t r = 0; r < rect.height; ++r) {
        const uint8_t* row = codes.get() + static_cast<ptrdiff_t>(r) * width + rect.x;
        if (std::find(row, row + rect.width, kSaturatedCode) != row + rect.width) return sdk_status::kSaturatedClick;
    }
    const int32_t mode = p.MosaicData != 0 ? 0 : 1;
    if (const SdkStatus status = SdkImagePipeline::FirstFailure(
            {clickUnpack_->SetMode(mode), calibration_->SetMode(mode), clickUnpack_->SetRowLength(width)}))
        return status;
    if (const SdkStatus status = clickUnpack_->Unpack(codes.get(), samples.get(), rect.y, rect.height)) return status;
    if (const SdkStatus status = calibration_->SetRowLength(width)) return status;
    // The rows start at raster column 0, so that is where the correction is told they start.
    const SdkStatus corrected = mode == 0
                                    ? calibration_->CorrectMosaic(0, rect.y, samples.get(), samples.get(), rect.height)
                                    : calibration_->CorrectPlane(0, rect.y, samples.get(), samples.get(), rect.height);
    if (corrected != 0) return corrected;
    MeanCfaRect(samples.get(), width, rect.height, rect.x, rect.width, values[0], values[1], values[2]);
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
