// The V21 pipeline's thumbnail render and its two click measurements: on the calibrated raw
// data and on the stored 8-bit RGB thumbnail.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr size_t kOffsetWord = 2;
constexpr size_t kBytesWord = 3;
constexpr size_t kWidthWord = 6;
constexpr size_t kHeightWord = 7;

// The stored thumbnail: N bytes of interleaved RGB, width x height pixels of them.
struct StoredThumbnail {
    uint32_t offset = 0;
    uint32_t bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    uint64_t Pixels() const { return bytes / 3; }
    // Width and height must describe pixels the stored bytes hold.
    bool Fits() const { return width != 0 && height != 0 && 3 * uint64_t{width} * height <= bytes; }
};

StoredThumbnail ThumbnailOf(const PipelineParams& p)
{
    const ThumbnailComponentsRecord& c = p.ThumbnailComponents;
    return {c[kOffsetWord], c[kBytesWord], c[kWidthWord], c[kHeightWord]};
}

// The table the thumbnail's 8-bit samples go through: the compand table after a shift of 4, or
// the thumbnail table as they are.
struct InputTable {
    TableView<uint16_t> table;
    int32_t shift;
};

InputTable InputTableOf(const PipelineParams& p)
{
    if (p.ThumbnailTableSelect == 0) return {p.CompandTable, 4};
    return {p.ThumbnailTable, 0};
}

void SplitPlanes(const uint8_t* rgb, uint64_t pixels, int16_t* plane1, int16_t* plane2, int16_t* plane3, int32_t shift)
{
    SplitRgb8(reinterpret_cast<uint16_t*>(plane1), reinterpret_cast<uint16_t*>(plane2),
              reinterpret_cast<uint16_t*>(plane3), rgb, static_cast<size_t>(pixels), shift);
}

}  // namespace

SdkStatus SdkPipelineV21::GetThumbnailSize(int32_t& columns, int32_t& rows) const
{
    const StoredThumbnail stored = ThumbnailOf(Params());
    columns = static_cast<int32_t>(std::min<uint32_t>(stored.width, INT32_MAX));
    rows = static_cast<int32_t>(std::min<uint32_t>(stored.height, INT32_MAX));
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::RenderThumbnail(void* buffer)
{
    const PipelineParams& p = Params();
    const StoredThumbnail stored = ThumbnailOf(p);
    if (!stored.Fits() || stored.width > UINT16_MAX || stored.height > UINT16_MAX ||
        !p.ThumbnailData.Holds(3 * uint64_t{stored.width} * stored.height))
        return sdk_status::kBadThumbnailSize;
    const InputTable input = InputTableOf(p);
    const bool mosaic = p.MosaicData != 0;
    const int32_t type = p.OutputType;
    const int32_t formatType = output_type::DevelopedAs(type, mosaic);
    int32_t bytes = 0, channels = 0;
    if (formatType == output_type::kMosaic) return sdk_status::kBadOutputType;
    if (const SdkStatus status = GetOutputFormat(formatType, bytes, channels)) return status;
    const int32_t writtenType = AdjustOutputType(type);
    int32_t bytesPerSample = 0;
    if (const SdkStatus status = GetOutputFormat(writtenType, bytesPerSample, channels)) return status;
    DevelopModes modes;
    if (const SdkStatus status = ChooseDevelopModes(formatType, p.MosaicData, 2, p.DevelopOption, modes)) return status;

    const int32_t levels = std::min(p.ColorLimit.Count(), 0x10000);
    if (const SdkStatus status = PrepareBalanceTables(
            p.WhiteBalance, kTableEntries, static_cast<uint16_t>(std::clamp(levels - 1, 0, 0xFFFF)), Linearise()))
        return status;

    // Only the pixels the width and height describe are developed.
    const size_t pixels = static_cast<size_t>(stored.width) * stored.height;
    auto planes = StageAllocZeroed<int16_t>(3 * pixels);
    if (!planes) return sdk_status::kProcessingNoMemory;
    std::unique_ptr<int16_t[]> fourth;
    if (output_type::IsQuad(writtenType)) {
        fourth = StageAllocZeroed<int16_t>(pixels);
        if (!fourth) return sdk_status::kProcessingNoMemory;
    }
    int16_t* plane1 = planes.get();
    int16_t* plane2 = plane1 + pixels;
    int16_t* plane3 = plane2 + pixels;

    SdkLut ramp;
    ramp.SetExecution(Execution());
    if (const SdkStatus status = PrepareOutputRamp(ramp, modes.ramp, 0xFFFF)) return status;

    SplitPlanes(p.ThumbnailData.data(), pixels, plane1, plane2, plane3, input.shift);
    SdkLut table;
    table.SetExecution(Execution());
    table.SetWidth(static_cast<uint16_t>(stored.width));
    table.SetRows(static_cast<uint16_t>(stored.height));
    table.SetMode(modes.compand);
    table.SetTable(input.table);
    if (const SdkStatus status = table.ApplyToPlanes(plane1, plane2, plane3)) return status;

    SdkLut balance;
    balance.SetExecution(Execution());
    balance.SetWidth(static_cast<uint16_t>(stored.width));
    balance.SetRows(static_cast<uint16_t>(stored.height));
    balance.SetMode(modes.balance);
    // The thumbnail's samples are looked up within the tone table's levels.
    const auto used = static_cast<size_t>(std::max(levels, 1));
    if (const SdkStatus status = balance.ApplyTables3(plane1, plane2, plane3, BalanceTable(0).First(used),
                                                      BalanceTable(1).First(used), BalanceTable(2).First(used)))
        return status;

    ramp.SetWidth(static_cast<uint16_t>(stored.width));
    ramp.SetRows(static_cast<uint16_t>(stored.height));
    if (const SdkStatus status = ramp.ApplyToPlanes(plane1, plane2, plane3)) return status;

    SdkColorConvertStage colour;
    ColorConvertSettings& c = colour.Settings();
    c.colorMode = modes.colour;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = levels - 1;
    c.colorPlanes = modes.colourFlag;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = p.ColorLimit;
    c.outputTable = p.ColorParamA;
    c.colorRecord = p.ColorRecord;
    colour.SetExecution(Execution());
    SdkStatus status = colour.Prepare();
    if (status == 0)
        status = colour.ApplyStrip(plane1, plane2, plane3, fourth.get(), static_cast<uint16_t>(stored.width),
                                   static_cast<uint16_t>(stored.height));
    if (status == 0) {
        SdkOutputWriter writer;
        writer.Setup(writtenType, static_cast<float>(RotationDegrees()), 0, 0, p.PadBytes,
                     static_cast<int32_t>(stored.width), static_cast<int32_t>(stored.height), bytesPerSample, channels);
        // A single-plane develop maps only the second plane: the first still holds the stored
        // samples, undeveloped.
        status = mosaic ? writer.WriteStrip(plane1, plane2, plane3, fourth.get(), static_cast<uint8_t*>(buffer))
                        : writer.WriteStrip(plane2, plane2, plane2, nullptr, static_cast<uint8_t*>(buffer));
    }
    if (modes.colour != 2 && ColourByProfiles(p.ColorRecord))
        sdk_status::Ignore(colour.ReleaseTransform(), "the colours are converted by then");
    return status;
}

// ---- click balance ------------------------------------------------------------------------------

SdkStatus SdkPipelineV21::MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext& context)
{
    if (values == nullptr) return sdk_status::kInvalid;
    int32_t bytes = 0, channels = 0;
    if (const SdkStatus status = GetOutputFormat(Params().OutputType, bytes, channels)) return status;
    const bool onThumbnail = context.balanceWord != nullptr && *context.balanceWord != 0;
    return onThumbnail ? MeasureThumbnailClick(rect, values, context) : MeasureRawClick(rect, values);
}

SdkStatus SdkPipelineV21::MeasureRawClick(const SdkRect16& rect, uint16_t* values)
{
    const PipelineParams& p = Params();
    const size_t count = static_cast<size_t>(rect.width) * rect.height;
    if (count == 0) return sdk_status::kEmptyWindow;
    auto samples = StageAllocZeroed<int16_t>(count);
    if (!samples) return sdk_status::kProcessingNoMemory;
    if (const SdkStatus status = LoadRawData(nullptr, 0, nullptr, p.StoredSampleBytes)) return status;
    const SdkStatus decoded = p.RasterFormat == 2 ? DecodeRaster(0, 0, 0, 0) : DecodeRaster(0, 1, 1, 0);
    if (decoded != 0) return decoded;
    RegionClip clip;
    if (const SdkStatus status =
            CopyRegion(rect.x, rect.y, rect.width, rect.height, reinterpret_cast<uint8_t*>(samples.get()),
                       p.StoredSampleBytes, 2, p.RasterLeadBytes, clip))
        return status;
    // The same precision as a render's, so that the calibration comes out on the render's scale.
    if (const SdkStatus status = MeasureBalanceRect(rect, samples.get(), RenderScale())) return status;
    for (size_t i = 0; i < count; ++i) {
        if (samples[i] >= kClickRawLimit) return sdk_status::kSaturatedClick;
    }
    MeanCfaRect(samples.get(), rect.width, rect.height, 0, rect.width, values[0], values[1], values[2]);
    return sdk_status::kOk;
}

// The rectangle is taken into the thumbnail by the ratio of the active area to the thumbnail,
// which shows the sensor unturned: only the margins come off, whatever the output's rotation.
SdkStatus SdkPipelineV21::MeasureThumbnailClick(const SdkRect16& rect, uint16_t* values, const ClickContext& context)
{
    const PipelineParams& p = Params();
    const StoredThumbnail stored = ThumbnailOf(p);
    if (!stored.Fits() || stored.width > UINT16_MAX || stored.height > UINT16_MAX) return sdk_status::kBadThumbnailSize;
    SdkImageBase* image = p.SourceImage;
    if (image == nullptr) return sdk_status::kInvalid;
    const InputTable input = InputTableOf(p);
    const uint64_t pixels = stored.Pixels();
    auto bytes = StageAlloc<uint8_t>(stored.bytes);
    auto planes = StageAllocZeroed<int16_t>(3 * static_cast<size_t>(pixels));
    if (!bytes || !planes) return sdk_status::kProcessingNoMemory;
    if (const SdkStatus status = image->ReadFileBytes(bytes.get(), stored.offset, stored.bytes)) return status;
    int16_t* plane[3] = {planes.get(), planes.get() + pixels, planes.get() + 2 * pixels};
    SplitPlanes(bytes.get(), pixels, plane[0], plane[1], plane[2], input.shift);
    SdkLut table;
    table.SetExecution(Execution());
    table.SetWidth(static_cast<uint16_t>(stored.width));
    table.SetRows(static_cast<uint16_t>(stored.height));
    table.SetMode(0);
    table.SetTable(input.table);
    if (const SdkStatus status = table.ApplyToPlanes(plane[0], plane[1], plane[2])) return status;

    const double visibleWidth = double(context.rawWidth) - context.right - context.left;
    const double visibleHeight = double(context.rawHeight) - context.bottom - context.top;
    const double ratio = std::min(visibleWidth / stored.width, visibleHeight / stored.height);
    if (!(ratio > 0.0)) return sdk_status::kEmptyWindow;
    auto scaled = [&](double value) {
        return static_cast<int64_t>(ClampDouble(std::trunc(value / ratio + 0.5), 0.0, 65535.0));
    };
    const int64_t tw = stored.width, th = stored.height;
    const int64_t width = std::clamp<int64_t>(scaled(rect.width), 1, tw);
    const int64_t height = std::clamp<int64_t>(scaled(rect.height), 1, th);
    const int64_t x = std::clamp<int64_t>(scaled(double(rect.x) - context.left), 0, tw - width);
    const int64_t y = std::clamp<int64_t>(scaled(double(rect.y) - context.top), 0, th - height);
    for (int k = 0; k < 3; ++k) {
        int16_t* out = plane[k];
        for (int64_t r = 0; r < height; ++r)
            std::memmove(out + r * width, plane[k] + (y + r) * tw + x, static_cast<size_t>(width) * sizeof(int16_t));
        int64_t sum = 0;
        for (int64_t i = 0; i < width * height; ++i) {
            if (out[i] >= kClickThumbnailLimit) return sdk_status::kSaturatedClick;
            sum += out[i];
        }
        values[k] = static_cast<uint16_t>(std::clamp<int64_t>(sum / (width * height), 0, UINT16_MAX));
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
