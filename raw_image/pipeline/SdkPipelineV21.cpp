#include "raw_image/pipeline/SdkPipelineV21.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/formats/SdkLosslessJpegLock.h"
#include "raw_image/pipeline/V21ImageRender.h"
#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kLosslessPrecision = 12;

}  // namespace

SdkPipelineV21::SdkPipelineV21() = default;

SdkPipelineV21::~SdkPipelineV21() = default;

SdkStatus SdkPipelineV21::CreateStages() { return sdk_status::kOk; }

// Whatever the neutral values were mapped through or scaled to is part of the balance tables, so
// a change of it makes them stale even when the neutral triple stays.
SdkStatus SdkPipelineV21::ParameterChanged(PipelineParam code)
{
    switch (code) {
    case PipelineParam::CompandTable:
    case PipelineParam::ColorLimit:
    case PipelineParam::BalanceLinear:
    case PipelineParam::ThumbnailTableSelect:
        cachedNeutral_ = {-1, -1, -1};
        break;
    default:
        break;
    }
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels)
{
    OutputFormat format;
    const SdkStatus status = FindOutputFormat(type, 2, OutputTypeRange::UpTo20, format);
    bytesPerSample = format.bytesPerSample;
    channels = format.channels;
    return status;
}

bool SdkPipelineV21::Linearise() const { return Params().ThumbnailTableSelect == 0 && Params().BalanceLinear == 0; }

int32_t SdkPipelineV21::CalibratedMaximum() const
{
    const PipelineParams& p = Params();
    return p.CompandTable.empty() ? 0 : p.CompandTable.Last();
}

int32_t SdkPipelineV21::RenderScale() const
{
    const PipelineParams& p = Params();
    if (p.RowOffsets.empty() || p.CompandTable.empty()) return 1;
    int32_t shift = 0;
    if (!HighestBitIndex(p.PrecisionScale, shift)) return 1;
    return 1 << shift;
}

TableView<uint16_t> SdkPipelineV21::BalanceTable(int32_t colour) const
{
    if (!balanceTables_ || colour < 0 || colour > 2) return {};
    return {balanceTables_.get() + static_cast<ptrdiff_t>(colour) * kTableEntries, kTableEntries};
}

SdkStatus SdkPipelineV21::ChooseDevelopModes(int32_t type, int32_t mosaic, int32_t, int32_t option, DevelopModes& modes)
{
    modes = DevelopModes{};
    const bool profile = ColourByProfiles(Params().ColorRecord);
    auto set = [&](int32_t unread, int32_t pass, int32_t output, int32_t compand, int32_t colour, int32_t flag,
                   int32_t balance, int32_t offset, int32_t gain, int32_t ramp) {
        modes = {unread, pass, output, compand, colour, flag, balance, offset, gain, ramp};
    };
    if (type == output_type::kMosaic) {
        set(2, 1, 1, 1, 2, 1, 2, 1, 1, 2);
        return sdk_status::kOk;
    }
    if (output_type::IsGray(type) && mosaic == 0) {
        set(1, 0, 0, 1, 1, 0, 2, 0, 1, 2);
        return sdk_status::kOk;
    }
    if (output_type::IsRgb(type)) {
        set(0, 0, 1, 0, profile ? 4 : 3, 1, 0, 0, 0, 2);
        return sdk_status::kOk;
    }
    if (output_type::IsCameraRgb(type)) {
        if (option == 1)
            set(0, 0, 1, 0, 5, 1, 0, 0, 0, 2);
        else
            set(0, 0, 1, 0, 2, 1, 0, 0, 0, 0);
        return profile ? sdk_status::kColorModeForOutputType : sdk_status::kOk;
    }
    if (output_type::IsCameraGray(type) && mosaic == 0) {
        set(1, 0, 0, 1, 2, 0, 2, 0, 1, 1);
        return sdk_status::kOk;
    }
    return sdk_status::kBadOutputType;
}

SdkStatus SdkPipelineV21::ComputeBalanceGains(uint16_t u, uint16_t v, uint16_t w, float& gu, float& gv, float& gw,
                                              bool linearise)
{
    gu = gv = gw = 0.0f;
    int16_t values[3] = {static_cast<int16_t>(u), static_cast<int16_t>(v), static_cast<int16_t>(w)};
    if (linearise) {
        const PipelineParams& p = Params();
        SdkLut table;
        table.SetWidth(3);
        table.SetRows(1);
        table.SetTable(p.CompandTable);
        // The neutral values are unsigned; the stage would take those above 32767 as negative.
        for (int16_t& value : values)
            value = static_cast<int16_t>(std::min<int32_t>(static_cast<uint16_t>(value), INT16_MAX));
        if (const SdkStatus status = table.ApplyToPlane(values)) return status;
    }
    const float mapped[3] = {static_cast<float>(static_cast<uint16_t>(values[0])),
                             static_cast<float>(static_cast<uint16_t>(values[1])),
                             static_cast<float>(static_cast<uint16_t>(values[2]))};
    if (u == 0 || v == 0 || w == 0 || mapped[0] == 0.0f || mapped[1] == 0.0f || mapped[2] == 0.0f)
        return sdk_status::kBadBalanceValues;
    const float m = std::max({mapped[0], mapped[1], mapped[2]});
    gu = m / mapped[0];
    gv = m / mapped[1];
    gw = m / mapped[2];
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::PrepareBalanceTables(const BalanceTriple& neutral, int32_t count, uint16_t maximum,
                                               bool linearise)
{
    const auto entries = static_cast<size_t>(std::clamp(count, 1, kTableEntries));
    if (!balanceTables_) {
        balanceTables_ = StageAllocZeroed<uint16_t>(3 * static_cast<size_t>(kTableEntries));
        if (!balanceTables_) return sdk_status::kProcessingNoMemory;
    }
    if (cachedNeutral_[0] == neutral[0] && cachedNeutral_[1] == neutral[1] && cachedNeutral_[2] == neutral[2])
        return sdk_status::kOk;
    float gains[3] = {};
    if (const SdkStatus status =
            ComputeBalanceGains(neutral[0], neutral[1], neutral[2], gains[0], gains[1], gains[2], linearise))
        return status;
    SdkLut builder;
    for (int32_t colour = 0; colour < 3; ++colour) {
        uint16_t* table = balanceTables_.get() + static_cast<ptrdiff_t>(colour) * kTableEntries;
        if (const SdkStatus status = builder.BuildRamp(std::span<uint16_t>(table, entries), maximum, gains[colour]))
            return status;
    }
    cachedNeutral_ = {neutral[0], neutral[1], neutral[2]};
    ++balanceBuilds_;
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::PrepareOutputRamp(SdkLut& stage, int32_t mode, uint16_t maximum)
{
    stage.SetMode(mode);
    if (mode == 2) return sdk_status::kOk;
    const float scale = Params().OutputScale;
    if (scale == 0.0f) return sdk_status::kBrightnessTooLow;
    if (!ramp_) {
        ramp_ = StageAllocZeroed<uint16_t>(kTableEntries);
        if (!ramp_) return sdk_status::kProcessingNoMemory;
    }
    return stage.BuildRamp(std::span<uint16_t>(ramp_.get(), kTableEntries), maximum, scale);
}

SdkStatus SdkPipelineV21::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    if (buffer == nullptr) return sdk_status::kInvalid;
    V21ImageRender render(*this);
    SdkStatus status = render.Begin(*buffer);
    if (status == 0) status = RunStrips(render, *buffer, progress);
    render.End();
    return status;
}

SdkStatus SdkPipelineV21::ClassifyBalancePoint(const uint16_t* values, int32_t threshold, float factor, int32_t* kind)
{
    if (values == nullptr || kind == nullptr) return sdk_status::kInvalid;
    const double a = values[0], b = values[1], c = values[2];
    const double s = a + b + c;
    // A zero triple has no hue; it falls in the neutral class, as every comparison with it fails.
    if (s == 0.0) {
        *kind = 2;
        return sdk_status::kOk;
    }
    const double f = (c - a) * 1500.0 / s;
    if (f < threshold)
        *kind = 1;
    else
        *kind = f * static_cast<double>(factor) > (2.0 * b - a - c) * 750.0 / s ? 0 : 2;
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::CorrectColumnDefects(int16_t*, const StripRect&, const SdkColumnDefects&)
{
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::MeasureBalanceRect(const SdkRect16& rect, int16_t* samples, int32_t scale)
{
    const PipelineParams& p = Params();
    SdkLut stage;
    stage.SetExecution(Execution());
    stage.SetWidth(rect.width);
    stage.SetRows(rect.height);
    stage.SetMode(1);
    stage.SetTable(p.CompandTable);
    if (const SdkStatus status = stage.ApplyToPlane(samples)) return status;
    int32_t shift = 0;
    HighestBitIndex(scale, shift);
    if (const SdkStatus status = stage.ShiftLeft(samples, shift)) return status;
    const int32_t maximum = CalibratedMaximum();
    if (const SdkStatus status =
            stage.AddOffsets(samples, p.ColumnOffsets, p.RowOffsets,
                             static_cast<int16_t>(static_cast<uint16_t>(maximum * scale)), rect.x, rect.y))
        return status;
    // As in the render: without a gain table only a precision scale of 8 is undone by the stage.
    if (p.GainTable.empty() && scale != 8) {
        const size_t count = static_cast<size_t>(rect.width) * rect.height;
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>(std::clamp<int32_t>(samples[i] >> shift, -32768, std::max(maximum, 0)));
        return sdk_status::kOk;
    }
    stage.SetTable(p.GainTable);
    return stage.ApplyGainMap(samples, rect.x, rect.y, maximum, p.GainBlockWidth, p.GainBlockHeight,
                              static_cast<int32_t>(std::min<uint32_t>(p.RasterWidth, INT32_MAX)), scale);
}

// ---- decoding ------------------------------------------------------------------------------------

SdkStatus SdkPipelineV21::DecodeLossless(uint8_t* raster, uint64_t dataStart, uint64_t capacity)
{
    const PipelineParams& p = Params();
    const uint32_t data = p.RasterDataBytes;
    std::unique_ptr<uint8_t[]> work = StageAlloc<uint8_t>(data);
    if (!work) return sdk_status::kProcessingNoMemory;
    std::memcpy(work.get(), raster + dataStart, data);
    const size_t samples = static_cast<size_t>((capacity - dataStart) / 2);
    uint8_t* target = raster + dataStart;
    // Samples are written as 16-bit values, so data at an odd address decodes beside the raster first.
    std::unique_ptr<uint16_t[]> aligned;
    if (reinterpret_cast<uintptr_t>(target) % alignof(uint16_t) != 0) {
        aligned = StageAlloc<uint16_t>(samples);
        if (!aligned) return sdk_status::kProcessingNoMemory;
    }
    SdkLosslessJpegLock decoder;
    decoder.SetInputLength(data);
    uint16_t* output = aligned ? aligned.get() : reinterpret_cast<uint16_t*>(target);
    if (const SdkStatus status = decoder.Decode(work.get(), output, samples)) return status;
    const uint32_t precision = decoder.Precision();
    if (precision > kLosslessPrecision) return sdk_status::kCorruptStream;
    const size_t decoded = std::min<size_t>(decoder.OutputLength() / 2, samples);
    if (precision < kLosslessPrecision) {
        const int32_t up = static_cast<int32_t>(kLosslessPrecision - precision);
        for (size_t i = 0; i < decoded; ++i) output[i] = static_cast<uint16_t>(output[i] << up);
    }
    if (aligned) std::memcpy(target, aligned.get(), decoded * 2);
    MarkRasterDecoded(dataStart + std::max<uint64_t>(decoded * 2, data));
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV21::CheckStoredPixels() const { return sdk_status::kOk; }

SdkStatus SdkPipelineV21::DecodeRaster(int32_t, int32_t swap, int32_t shift, int32_t widen)
{
    const PipelineParams& p = Params();
    const uint64_t data = p.RasterDataBytes;
    uint8_t* raster = MutableRaster();
    const uint64_t start = RasterDataStart();
    if (raster == nullptr || start + data != LoadedBytes()) return sdk_status::kRasterIncomplete;
    if (RasterDecoded()) return sdk_status::kOk;
    // A caller's buffer holds at least what the descriptor's raw end asks for.
    const uint64_t pixels = uint64_t{p.RasterWidth} * p.RasterHeight * 2;
    const uint64_t capacity = RasterOwned() ? RasterCapacity() : start + std::max(pixels, data);
    if (p.RasterCompressed != 0) return DecodeLossless(raster, start, capacity);

    uint8_t* bytes = raster + start;
    const uint64_t samples = data / 2;
    if (swap != 0) Platform::SwapEachElement(bytes, 2 * samples, 2);
    if (shift != 0) {
        for (uint64_t i = 0; i < samples; ++i) {
            uint8_t* sample = bytes + 2 * i;
            Platform::StoreNative16(sample, static_cast<uint16_t>(Platform::LoadNative16(sample) >> 4));
        }
    }
    uint64_t end = start + data;
    if (widen != 0) {
        if (start + 2 * data > capacity) return sdk_status::kCorruptStream;
        for (uint64_t i = data; i-- > 0;) Platform::StoreNative16(bytes + 2 * i, bytes[i]);
        end = start + 2 * data;
    }
    MarkRasterDecoded(end);
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
