// The V23 pipeline's thumbnail render (the stored 8-bit RGB thumbnail through the balance tables,
// the composed tone curve and the output ramp) and its click measurement on the raw mosaic.
#include <algorithm>
#include <cmath>
#include <memory>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkColorMatrix.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kThumbnailSampleShift = 4;
constexpr int32_t kClipMargin = 3;

SdkLut PlaneStage(const SdkImagePipeline& pipeline, int32_t mode, int32_t width, int32_t rows)
{
    SdkLut stage;
    stage.SetExecution(pipeline.Execution());
    stage.SetMode(mode);
    stage.SetWidth(static_cast<uint16_t>(width));
    stage.SetRows(static_cast<uint16_t>(rows));
    return stage;
}

}  // namespace

SdkStatus SdkPipelineV23::RenderThumbnail(void* buffer)
{
    const PipelineParams& p = Params();
    if (buffer == nullptr) return sdk_status::kInvalid;
    const bool mosaic = p.MosaicData != 0;
    const int32_t type = p.OutputType;
    const int32_t formatType = output_type::DevelopedAs(type, mosaic);
    int32_t bytesPerSample = 0, channels = 0;
    if (const SdkStatus status = GetOutputFormat(formatType, bytesPerSample, channels)) return status;
    if (const SdkStatus status = GetOutputFormat(type, bytesPerSample, channels)) return status;
    if (formatType == output_type::kMosaic) return sdk_status::kBadOutputType;
    DevelopModesB modes;
    if (const SdkStatus status = ChooseDevelopModesB(formatType, p.MosaicData, 2, p.DevelopOption, p.NoiseLevel, modes))
        return status;
    if (const SdkStatus status = BuildOutputRamp(modes.ramp)) return status;
    ToneSettings* tone = Tone();
    if (tone == nullptr) return sdk_status::kInvalid;
    if (const SdkStatus status =
            BuildBalanceTables(kTableEntries, p.WhiteBalance, BalanceMode(), ThumbnailBalanceStorage(),
                               p.MosaicToneTable, tone->thumbnailBalanceDirty))
        return status;
    if (const SdkStatus status = ComposeToneCurve(p.ColorLimit, BalanceMode())) return status;

    // The stored bytes must hold every pixel the thumbnail's size promises.
    const ThumbnailComponentsRecord& record = p.ThumbnailComponents;
    const uint64_t offset = record[2], stored = record[3], width = record[6], height = record[7];
    const uint64_t pixels = width * height;
    if (pixels == 0 || width > INT16_MAX || height > INT16_MAX || 3 * pixels > stored)
        return sdk_status::kBadThumbnailSize;
    SdkImageBase* image = p.SourceImage;
    if (image == nullptr || stored > kLargestBuffer) return sdk_status::kInvalid;
    std::unique_ptr<uint8_t[]> bytes = StageAlloc<uint8_t>(static_cast<size_t>(stored));
    std::unique_ptr<int16_t[]> planes = StageAllocZeroed<int16_t>(static_cast<size_t>(3 * pixels));
    if (!bytes || !planes) return sdk_status::kProcessingNoMemory;
    if (const SdkStatus status = image->ReadFileBytes(bytes.get(), offset, stored)) return status;
    int16_t* colour2 = planes.get();
    int16_t* green = colour2 + pixels;
    int16_t* colour3 = green + pixels;
    SplitRgb8(reinterpret_cast<uint16_t*>(colour2), reinterpret_cast<uint16_t*>(green),
              reinterpret_cast<uint16_t*>(colour3), bytes.get(), static_cast<size_t>(pixels), 0);
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    SdkLut shift = PlaneStage(*this, modes.shift, w, h);
    for (int16_t* plane : {colour2, green, colour3}) {
        if (const SdkStatus status = shift.ShiftLeft(plane, kThumbnailSampleShift)) return status;
    }
    // The balance tables are looked up within the tone table's entries.
    const size_t balanceLength = p.MosaicToneTable.size();
    SdkLut balance = PlaneStage(*this, modes.balance, w, h);
    if (const SdkStatus status = balance.ApplyTables3(
            colour2, green, colour3, ThumbnailBalanceTable(0).First(balanceLength),
            ThumbnailBalanceTable(1).First(balanceLength), ThumbnailBalanceTable(2).First(balanceLength)))
        return status;

    SdkColorConvertStage colour;
    ColorConvertSettings& c = colour.Settings();
    c.width = static_cast<uint16_t>(w);
    c.rows = static_cast<uint16_t>(h);
    c.colorMode = modes.colour;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = 4095;
    c.colorPlanes = modes.colourFlag;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = ComposedCurve();
    c.outputTable = p.ColorParamA;
    colour.SetExecution(Execution());
    if (const SdkStatus status = colour.Prepare()) return status;
    if (const SdkStatus status = colour.Apply(colour2, green, colour3, nullptr)) return status;

    // The ramp is applied over 4096 entries, never past its own.
    const TableView<uint16_t> ramp = OutputRamp().First(kTableEntries);
    SdkLut ramping = PlaneStage(*this, modes.ramp, w, h);
    if (const SdkStatus status = ramping.ApplyTables3(colour2, green, colour3, ramp, ramp, ramp)) return status;

    SdkOutputWriter writer;
    writer.Setup(type, static_cast<float>(RotationDegrees()), 0, 0, p.PadBytes, w, h, bytesPerSample, channels);
    auto* out = static_cast<uint8_t*>(buffer);
    return mosaic ? writer.WriteStrip(colour2, green, colour3, nullptr, out)
                  : writer.WriteStrip(green, green, green, nullptr, out);
}

SdkStatus SdkPipelineV23::MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext&)
{
    const PipelineParams& p = Params();
    if (values == nullptr) return sdk_status::kInvalid;
    RationalMatrix pairs = p.ColorBlockA;
    SdkStatus status = sdk_status::kOk;
    const SdkColorMatrix check(status, pairs.data(), 3, 3, 32767, -32768);
    if (status != 0) return status;
    int32_t bytesPerSample = 0, channels = 0;
    if (const SdkStatus format = GetOutputFormat(p.OutputType, bytesPerSample, channels)) return format;
    const uint64_t count = uint64_t{rect.width} * rect.height;
    if (count == 0 || 2 * count > kLargestBuffer) return sdk_status::kProcessingNoMemory;
    std::unique_ptr<int16_t[]> samples = StageAllocZeroed<int16_t>(static_cast<size_t>(count));
    if (!samples) return sdk_status::kProcessingNoMemory;
    int32_t done = 0;
    if ((status = LoadRawData(nullptr, 0, &done, p.StoredSampleBytes)) != 0) return status;
    if ((status = DecodeRaster(0, 0, 0, 0)) != 0) return status;
    RegionClip clip;
    if (const SdkStatus copied =
            CopyRegion(rect.x, rect.y, rect.width, rect.height, reinterpret_cast<uint8_t*>(samples.get()),
                       p.StoredSampleBytes, 2, p.RasterLeadBytes, clip))
        return copied;
    // A sample at the end of the raw-output table is clipped: the rectangle is no neutral.
    const int64_t clipLevel = static_cast<int64_t>(p.CompandTable.size()) - kClipMargin;
    for (uint64_t i = 0; i < count; ++i) {
        if (static_cast<uint16_t>(samples[i]) >= clipLevel) return sdk_status::kSaturatedClick;
    }
    for (uint64_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(samples[i]) << kThumbnailSampleShift);
    double means[3] = {};
    MeanCfaRectValues(samples.get(), rect.width, rect.height, 0, rect.width, means);
    for (int k = 0; k < 3; ++k) {
        const double mapped = EvaluateTableAt(p.MosaicToneTable, means[k]);
        values[k] = static_cast<uint16_t>(std::trunc(mapped + 0.5));
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
