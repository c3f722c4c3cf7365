#include "raw_image/pipeline/V23ImageRender.h"

#include <algorithm>

#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/pipeline/V23StripWorker.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kV23SharpenOverlapRows = 2;
constexpr int32_t kV23FirstMatrixLimit = 4095;

}  // namespace

V23ImageRender::V23ImageRender(SdkPipelineV23& pipeline, SdkPipelineV23::Variant variant)
    : RawImageRender(pipeline), pipeline_(pipeline), variant_(variant)
{
}

SdkStatus V23ImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    clip_ = RegionClip{};
    int32_t formatType = p.OutputType;
    if (const SdkStatus status = CheckWorkingFormat(p.OutputType, formatType)) return status;
    if (const SdkStatus status = TakeWrittenFormat(p.OutputType)) return status;
    if (const SdkStatus status =
            pipeline_.ChooseDevelopModesB(formatType, p.MosaicData, 2, p.DevelopOption, p.NoiseLevel, modes_))
        return status;
    TakeWindow(std::max<int32_t>(p.SubSample, 1), pipeline_.RotationInDegrees());
    ChooseMosaicStage();
    if (const SdkStatus status = PlanStrips(buffer)) return status;
    if (const SdkStatus status = pipeline_.BuildOutputRamp(modes_.ramp)) return status;

    ToneSettings* tone = pipeline_.Tone();
    if (tone == nullptr) return sdk_status::kInvalid;
    const bool fromToneTable = variant_ == SdkPipelineV23::Variant::B;
    if (const SdkStatus status = pipeline_.BuildBalanceTables(
            SdkPipelineV23::kTableEntries, p.WhiteBalance, pipeline_.BalanceMode(), pipeline_.RenderBalanceStorage(),
            fromToneTable ? p.MosaicToneTable : TableView<uint16_t>{}, tone->renderBalanceDirty))
        return status;
    if (const SdkStatus status = pipeline_.ComposeToneCurve(p.ColorLimit, pipeline_.BalanceMode())) return status;
    if (const SdkStatus status = PrepareColour()) return status;
    ReadSharpening(p, sharpening_);

    // Interpolator C carries its trends down the whole window, so a render in several strips
    // renders the window once and cuts its strips from it.
    if (const SdkStatus status = PlanParts(OutputTop(), Plan().columnMargin, Plan().rowMargin, SeamReach(true),
                                           SeamReach(false), 2, false, mosaicStage_ == V23MosaicStage::InterpolateC))
        return status;
    if (const SdkStatus status = pipeline_.LoadRawData(nullptr, 0, nullptr, p.StoredSampleBytes)) return status;
    return pipeline_.DecodeRaster(0, 0, 0, 0);
}

// Interpolation at full size (B in variant A, C in variant B), a quad split or decimation
// otherwise. Only an interpolated render sharpens, and then every strip reads two more rows on
// each side.
void V23ImageRender::ChooseMosaicStage()
{
    const PipelineParams& p = pipeline_.Params();
    if (SubSample() > 1)
        mosaicStage_ = Mosaic() ? V23MosaicStage::QuadSplit : V23MosaicStage::Decimate;
    else if (!Mosaic())
        mosaicStage_ = V23MosaicStage::Decimate;
    else
        mosaicStage_ =
            variant_ == SdkPipelineV23::Variant::B ? V23MosaicStage::InterpolateC : V23MosaicStage::InterpolateB;
    const bool interpolated =
        mosaicStage_ == V23MosaicStage::InterpolateB || mosaicStage_ == V23MosaicStage::InterpolateC;
    const bool sharpen = interpolated && p.SharpenAmount != 0;
    sharpening_.mode = sharpen ? 0 : 1;
    clip_.overlapRows = sharpen ? kV23SharpenOverlapRows : 0;
}

// The noise filter leaves its two outer rows and columns and reads two more; interpolator B
// reads three around a site, and its planes start kMosaicEdge rows into a band with their first
// row unfinished; sharpening reads two and leaves its two outer rows and columns.
int32_t V23ImageRender::SeamReach(bool rows) const
{
    Reach reach;
    if (modes_.noise != 2) reach.Stage(2, 2);
    // Raw output sampled down keeps whole 2 x 2 cells, up to subSample - 1 before their place.
    if (modes_.passThrough != 0 && SubSample() > 1) reach.Stage(SubSample(), 0);
    const bool interpolated = mosaicStage_ == V23MosaicStage::InterpolateB && modes_.passThrough == 0;
    if (interpolated) reach.Stage(3, rows ? StripWindow::kMosaicEdge + 1 : 3);
    if (sharpening_.mode != 1) reach.Stage(2, rows ? StripWindow::kMosaicEdge + 2 : 2);
    return reach.depth;
}

// The composed tone curve is the colour stage's channel table; no colour record: a profile set on
// the image is not applied to family-2 renders.
SdkStatus V23ImageRender::PrepareColour()
{
    ColorConvertSettings& c =
        ColourSettings(modes_.colour, modes_.colourFlag, Plan().columnMargin, kV23FirstMatrixLimit);
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = pipeline_.ComposedCurve();
    c.colorRecord = nullptr;
    return PrepareColourStage();
}

// Interpolator C takes up its trends where the last strip left them: variant B gets one worker.
std::unique_ptr<StripWorker> V23ImageRender::NewWorker(SdkStatus& status)
{
    status = sdk_status::kOk;
    if (mosaicStage_ == V23MosaicStage::InterpolateC && workers_ > 0) return nullptr;
    auto worker = std::make_unique<V23StripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    ++workers_;
    return worker;
}

}  // namespace TethrixSdk
