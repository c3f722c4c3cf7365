#include "raw_image/pipeline/V30ImageRender.h"

#include <algorithm>

#include "raw_image/image/ImageColourRecord.h"
#include "raw_image/image/ImageStatus.h"
#include "raw_image/image/ImageUtilities.h"
#include "raw_image/pipeline/V30StripWorker.h"
#include "raw_image/stages/SdkChromaFilter.h"

namespace {

constexpr int32_t kSharpenOverlap = 2;

bool ProfileRecord(const ImageColourRecord* record)
{
    return record != nullptr && record->front.mode != 0 && record->front.mode != 1;
}

}  // namespace

V30ImageRender::V30ImageRender(SdkPipelineV30& pipeline) : pipeline_(pipeline) {}

uint32_t V30ImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    clip_ = RegionClip{};
    linearise_ = pipeline_.Linearise();
    scale_ = pipeline_.LinearScale();

    mosaic_ = p.MosaicData != 0;
    const int32_t type = p.OutputType;
    const int32_t formatType = mosaic_ && (type == 2 || type == 3) ? 4 : type;
    int32_t bytes = 0, channels = 0;
    if (const uint32_t status = pipeline_.GetOutputFormat(formatType, bytes, channels)) return status;
    writtenType_ = pipeline_.AdjustOutputType(type);
    if (const uint32_t status = pipeline_.GetOutputFormat(writtenType_, bytesPerSample_, channels_)) return status;
    if (const uint32_t status = pipeline_.ChooseDevelopModes(formatType, p.MosaicData, 2, p.DevelopOption, modes_))
        return status;

    subSample_ = std::max<int32_t>(p.SubSample, 1);
    rotation_ = pipeline_.RotationInDegrees();
    padBytes_ = p.PadBytes;
    window_ = p.OutputWindow;
    if (const uint32_t status = ChooseMosaicStage()) return status;
    if (const uint32_t status = PrepareChroma()) return status;
    if (const uint32_t status = pipeline_.PlanStrips(buffer.size, window_.x, window_.y, window_.width, window_.height,
                                                     plan_, rotation_, padBytes_, writtenType_))
        return status;
    if (const uint32_t status = SizeStripBuffers()) return status;

    const int32_t levels = static_cast<int32_t>(std::min<uint32_t>(p.SampleLevels, 0x10000));
    const auto maximum = static_cast<uint16_t>(std::clamp(levels - 1, 0, 0xFFFF));
    balance_.SetExecution(pipeline_.Execution());
    balance_.SetMode(modes_.balance);
    if (const uint32_t status =
            pipeline_.PrepareBalanceTables(balance_, p.WhiteBalance, int32_t{p.BalanceTableMax} + 1, maximum, linearise_))
        return status;
    // The mosaic lookup clips at the ceiling, and never reads past the tables' length.
    balance_.SetLength(std::min<int32_t>(int32_t{p.BalanceTableMax} + 1, SdkPipelineV30::kSampleCeiling + 1));

    if (const uint32_t status = PrepareColour()) return status;
    PrepareSharpening();

    ramp_.SetExecution(pipeline_.Execution());
    const bool wide = !ProfileRecord(p.ColorRecord) || modes_.ramp == 1;
    if (const uint32_t status = pipeline_.PrepareOutputRamp(ramp_, modes_.ramp, wide ? 0xFFFF : 0xFFF)) return status;

    if (const uint32_t status = pipeline_.LoadRawData(nullptr, 0, nullptr, p.StoredSampleBytes)) return status;
    const uint32_t decoded = p.RasterFormat == 2 ? pipeline_.DecodeRaster(0, 0, 0, 0) : pipeline_.DecodeRaster(0, 1, 1, 0);
    if (decoded != 0) return decoded;
    if (p.RasterPublish != nullptr) *p.RasterPublish = pipeline_.Raster() + p.RasterLeadBytes;
    return image_status::kOk;
}

// Interpolation at full size sharpens whenever a sharpening amount is set; single-plane data at full
// size sharpens its one plane. Each adds two overlap rows and columns to every strip. Raw output
// passes the mosaic through unchanged and is never sharpened.
uint32_t V30ImageRender::ChooseMosaicStage()
{
    const PipelineParams& p = pipeline_.Params();
    if (subSample_ > 1)
        mosaicStage_ = mosaic_ ? V21MosaicStage::QuadSplit : V21MosaicStage::Decimate;
    else if (!mosaic_)
        mosaicStage_ = V21MosaicStage::Decimate;
    else
        mosaicStage_ = p.MosaicFlatThreshold != 0 ? V21MosaicStage::InterpolateB : V21MosaicStage::InterpolateA;
    const bool amount = p.SharpenAmount != 0;
    sharpening_.mode = 1;
    switch (mosaicStage_) {
    case V21MosaicStage::InterpolateA:
    case V21MosaicStage::InterpolateB:
        if (amount && modes_.passThrough == 0) sharpening_.mode = 0;
        break;
    case V21MosaicStage::Decimate:
        if (amount && subSample_ == 1) sharpening_.mode = 2;
        break;
    case V21MosaicStage::QuadSplit: break;
    }
    if (sharpening_.mode != 1) clip_.overlapRows = clip_.overlapColumns = kSharpenOverlap;
    return image_status::kOk;
}

// The chroma filter runs on interpolated planes at full size only; its unfinished border joins the
// strips' margins.
uint32_t V30ImageRender::PrepareChroma()
{
    chroma_ = pipeline_.Params().ChromaSettingsBlock;
    const bool interpolated = mosaicStage_ == V21MosaicStage::InterpolateA ||
                              mosaicStage_ == V21MosaicStage::InterpolateB;
    if (chroma_ != nullptr) chroma_->FilterEnabled = interpolated && modes_.passThrough == 0 ? 1 : 0;
    SdkChromaFilter filter;
    if (const uint32_t status = filter.SetSettings(chroma_)) return status;
    return filter.WidenMargins(clip_);
}

uint32_t V30ImageRender::PrepareColour()
{
    const PipelineParams& p = pipeline_.Params();
    ColorConvertSettings& c = colour_.Settings();
    c.colorMode = modes_.colour;
    c.leftMargin = c.rightMargin = clip_.totalColumnMargin;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = static_cast<int32_t>(std::min<uint32_t>(p.SampleLevels, 0x10000)) - 1;
    c.colorPlanes = modes_.colourFlag;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = p.ColorLimit;
    c.channelTableLength = p.SampleLevels;
    c.outputTable = p.ColorParamA;
    c.outputLevels = static_cast<int32_t>(std::min<uint32_t>(p.ColorParamB, INT32_MAX));
    c.colorRecord = p.ColorRecord;
    colour_.SetExecution(pipeline_.Execution());
    return colour_.Prepare();
}

void V30ImageRender::PrepareSharpening()
{
    const PipelineParams& p = pipeline_.Params();
    sharpening_.preset = p.SharpenPreset;
    sharpening_.divisor = p.SharpenAmount;
    sharpening_.coringGain = p.SharpenParam2;
    sharpening_.coringStart = p.SharpenParam3;
    sharpening_.coringKnee = p.SharpenParam4;
    sharpening_.coringLimit = p.SharpenParam5;
    sharpening_.coringEnd = p.SharpenParam6;
}

// The buffers of the largest strip with all its margins, never larger than the window needs.
uint32_t V30ImageRender::SizeStripBuffers()
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    StripPlan sized = plan_;
    if (upright && plan_.stripCount == 1) sized.stripRows = plan_.lastStripRows;
    if (!upright && plan_.stripCount == 1) sized.stripColumns = plan_.lastStripColumns;
    if (const uint32_t status = pipeline_.GetStripBufferSizesEx(sizes_, sized, clip_, subSample_, 2)) return status;
    fourthPlaneBytes_ = writtenType_ == 17 || writtenType_ == 18 ? sizes_.plane3 : 0;
    return image_status::kOk;
}

void V30ImageRender::RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const int64_t across = upright ? plan_.stripColumns : plan_.stripRows;
    pixelBytes = static_cast<uint32_t>(across / std::max(subSample_, 1) * bytesPerSample_ * channels_);
    padBytes = static_cast<uint32_t>(std::max(padBytes_, 0));
}

std::unique_ptr<StripWorker> V30ImageRender::NewWorker(uint32_t& status)
{
    auto worker = std::make_unique<V30StripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

void V30ImageRender::End()
{
    if (modes_.colour != 2 && converted_) colour_.ReleaseTransform();
}
