#include "raw_image/pipeline/V23ImageRender.h"

#include <algorithm>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/pipeline/V23StripWorker.h"

namespace {

constexpr int32_t kSharpenOverlapRows = 2;
constexpr int32_t kFirstMatrixLimit = 4095;

}  // namespace

V23ImageRender::V23ImageRender(SdkPipelineV23& pipeline, SdkPipelineV23::Variant variant)
    : pipeline_(pipeline), variant_(variant)
{
}

uint32_t V23ImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    clip_ = RegionClip{};
    mosaic_ = p.MosaicData != 0;
    type_ = p.OutputType;
    const int32_t formatType = mosaic_ && (type_ == 2 || type_ == 3) ? 4 : type_;
    int32_t bytes = 0, channels = 0;
    if (const uint32_t status = pipeline_.GetOutputFormat(formatType, bytes, channels))
        return status;
    if (const uint32_t status = pipeline_.GetOutputFormat(type_, bytesPerSample_, channels_))
        return status;
    if (const uint32_t status =
            pipeline_.ChooseDevelopModesB(formatType, p.MosaicData, 2, p.DevelopOption, p.NoiseLevel, modes_))
        return status;
    subSample_ = std::max<int32_t>(p.SubSample, 1);
    rotation_ = pipeline_.RotationInDegrees();
    padBytes_ = p.PadBytes;
    window_ = p.OutputWindow;
    ChooseMosaicStage();
    if (const uint32_t status = pipeline_.PlanStrips(buffer.size, window_.x, window_.y, window_.width,
                                                     window_.height, plan_, rotation_, padBytes_, type_))
        return status;
    if (const uint32_t status = pipeline_.BuildOutputRamp(modes_.ramp))
        return status;

    ToneSettings* tone = pipeline_.Tone();
    if (tone == nullptr)
        return image_status::kBadArgument;
    const bool fromToneTable = variant_ == SdkPipelineV23::Variant::B;
    if (const uint32_t status = pipeline_.BuildBalanceTables(
            SdkPipelineV23::kTableEntries, p.WhiteBalance, pipeline_.BalanceMode(), pipeline_.RenderBalanceStorage(),
            fromToneTable ? p.MosaicToneTable : nullptr, fromToneTable ? p.MosaicToneLength : 0,
            tone->renderBalanceDirty))
        return status;
    if (const uint32_t status = pipeline_.ComposeToneCurve(p.ColorLimit, p.SampleLevels, pipeline_.BalanceMode()))
        return status;
    if (const uint32_t status = PrepareColour())
        return status;
    PrepareSharpening();

    const bool upright = rotation_ == 0 || rotation_ == 180;
    const bool single = plan_.stripCount == 1;
    const int32_t rows = upright && single ? plan_.lastStripRows : plan_.stripRows;
    const int32_t columns = !upright && single ? plan_.lastStripColumns : plan_.stripColumns;
    const int32_t overlap = static_cast<int16_t>(clip_.overlapRows);
    pipeline_.GetStripBufferSizes(sizes_, columns + 2 * plan_.columnMargin, rows + 2 * (plan_.rowMargin + overlap),
                                  subSample_, 2);
    if (const uint32_t status = pipeline_.LoadRawData(nullptr, 0, nullptr, p.StoredSampleBytes))
        return status;
    return pipeline_.DecodeRaster(0, 0, 0, 0);
}

// Interpolation at full size (B in variant A, C in variant B), a quad split or decimation
// otherwise. Only an interpolated render sharpens, and then every strip reads two more rows on
// each side.
void V23ImageRender::ChooseMosaicStage()
{
    const PipelineParams& p = pipeline_.Params();
    if (subSample_ > 1)
        mosaicStage_ = mosaic_ ? V23MosaicStage::QuadSplit : V23MosaicStage::Decimate;
    else if (!mosaic_)
        mosaicStage_ = V23MosaicStage::Decimate;
    else
        mosaicStage_ =
            variant_ == SdkPipelineV23::Variant::B ? V23MosaicStage::InterpolateC : V23MosaicStage::InterpolateB;
    const bool interpolated = mosaicStage_ == V23MosaicStage::InterpolateB || mosaicStage_ == V23MosaicStage::InterpolateC;
    const bool sharpen = interpolated && p.SharpenAmount != 0;
    sharpening_.mode = sharpen ? 0 : 1;
    clip_.overlapRows = sharpen ? kSharpenOverlapRows : 0;
}

// The composed tone curve is the colour stage's channel table; no colour record: a profile set on
// the image is not applied to family-2 renders.
uint32_t V23ImageRender::PrepareColour()
{
    const PipelineParams& p = pipeline_.Params();
    ColorConvertSettings& c = colour_.Settings();
    c.colorMode = modes_.colour;
    c.leftMargin = c.rightMargin = plan_.columnMargin;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = kFirstMatrixLimit;
    c.colorPlanes = modes_.colourFlag;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = pipeline_.ComposedCurve();
    c.channelTableLength = SdkPipelineV23::kTableEntries;
    c.outputTable = p.ColorParamA;
    c.outputLevels = static_cast<int32_t>(std::min<uint32_t>(p.ColorParamB, INT32_MAX));
    c.colorRecord = nullptr;
    colour_.SetExecution(pipeline_.Execution());
    return colour_.Prepare();
}

void V23ImageRender::PrepareSharpening()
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

void V23ImageRender::RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const int64_t across = upright ? plan_.stripColumns : plan_.stripRows;
    pixelBytes = static_cast<uint32_t>(across / std::max(subSample_, 1) * bytesPerSample_ * channels_);
    padBytes = static_cast<uint32_t>(std::max(padBytes_, 0));
}

// Interpolator C takes up its trends where the last strip left them: variant B gets one worker.
std::unique_ptr<StripWorker> V23ImageRender::NewWorker(uint32_t& status)
{
    status = image_status::kOk;
    if (mosaicStage_ == V23MosaicStage::InterpolateC && workers_ > 0)
        return nullptr;
    auto worker = std::make_unique<V23StripWorker>(*this);
    status = worker->Allocate();
    if (status != 0)
        return nullptr;
    ++workers_;
    return worker;
}
