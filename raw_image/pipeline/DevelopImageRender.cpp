#include "raw_image/pipeline/DevelopImageRender.h"

#include "raw_image/pipeline/RawStripWorker.h"
#include "sdk_base/status/SdkStatus.h"

#include <algorithm>
#include <new>

#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/StageAlloc.h"

namespace TethrixSdk {

DevelopImageRender::DevelopImageRender(SdkPipelineV21& pipeline) : RawImageRender(pipeline), pipeline_(pipeline) {}

SdkStatus DevelopImageRender::ChooseFormats(int32_t scale)
{
    const PipelineParams& p = pipeline_.Params();
    clip_ = RegionClip{};
    linearise_ = pipeline_.Linearise();
    scale_ = scale;

    const int32_t type = p.OutputType;
    int32_t formatType = type;
    if (const SdkStatus status = CheckWorkingFormat(type, formatType)) return status;
    if (const SdkStatus status = TakeWrittenFormat(pipeline_.AdjustOutputType(type))) return status;
    if (const SdkStatus status = pipeline_.ChooseDevelopModes(formatType, p.MosaicData, 2, p.DevelopOption, modes_))
        return status;
    TakeWindow(std::max<int32_t>(p.SubSample, 1), pipeline_.RotationInDegrees());
    return sdk_status::kOk;
}

void DevelopImageRender::ChooseMosaicStage()
{
    if (SubSample() > 1)
        mosaicStage_ = Mosaic() ? V21MosaicStage::QuadSplit : V21MosaicStage::Decimate;
    else if (!Mosaic())
        mosaicStage_ = V21MosaicStage::Decimate;
    else
        mosaicStage_ =
            pipeline_.Params().MosaicFlatThreshold != 0 ? V21MosaicStage::InterpolateB : V21MosaicStage::InterpolateA;
}

SdkStatus DevelopImageRender::PrepareBalance(int32_t entries, int32_t used)
{
    const PipelineParams& p = pipeline_.Params();
    const int32_t levels = std::min(p.ColorLimit.Count(), 0x10000);
    const auto maximum = static_cast<uint16_t>(std::clamp(levels - 1, 0, 0xFFFF));
    balance_.SetExecution(pipeline_.Execution());
    balance_.SetMode(modes_.balance);
    if (const SdkStatus status = pipeline_.PrepareBalanceTables(p.WhiteBalance, entries, maximum, linearise_))
        return status;
    for (int32_t colour = 0; colour < 3; ++colour)
        balanceTables_[static_cast<size_t>(colour)] =
            pipeline_.BalanceTable(colour).First(static_cast<size_t>(std::max(used, 1)));
    return sdk_status::kOk;
}

SdkStatus DevelopImageRender::PrepareColour(int32_t margin)
{
    const PipelineParams& p = pipeline_.Params();
    const int32_t firstMatrixLimit = std::min(p.ColorLimit.Count(), 0x10000) - 1;
    ColorConvertSettings& c = ColourSettings(modes_.colour, modes_.colourFlag, margin, firstMatrixLimit);
    TakeChannelTables(c);
    return PrepareColourStage();
}

void DevelopImageRender::PrepareSharpening() { ReadSharpening(pipeline_.Params(), sharpening_); }

SdkStatus DevelopImageRender::PrepareRamp()
{
    ramp_.SetExecution(pipeline_.Execution());
    const bool wide = !ColourByProfiles(pipeline_.Params().ColorRecord) || modes_.ramp == 1;
    return pipeline_.PrepareOutputRamp(ramp_, modes_.ramp, wide ? 0xFFFF : 0xFFF);
}

SdkStatus DevelopImageRender::LoadRaster()
{
    const PipelineParams& p = pipeline_.Params();
    if (const SdkStatus status = pipeline_.LoadRawData(nullptr, 0, nullptr, p.StoredSampleBytes)) return status;
    const SdkStatus decoded =
        p.RasterFormat == 2 ? pipeline_.DecodeRaster(0, 0, 0, 0) : pipeline_.DecodeRaster(0, 1, 1, 0);
    if (decoded != 0) return decoded;
    if (p.RasterPublish != nullptr) *p.RasterPublish = pipeline_.RasterData();
    return sdk_status::kOk;
}

bool DevelopImageRender::Interpolated() const
{
    return (mosaicStage_ == V21MosaicStage::InterpolateA || mosaicStage_ == V21MosaicStage::InterpolateB) &&
           modes_.passThrough == 0;
}

// The noise filter leaves its two outer rows and columns as they are and reads two more. The
// interpolators read three rows and columns around a site; a band's planes start kMosaicEdge rows
// into it, and interpolator B counts no votes from the row before them, so its first row is
// unfinished too. The outermost columns keep copied greens.
void DevelopImageRender::AddNoiseReach(Reach& reach) const
{
    if (pipeline_.Params().NoiseLevel != 0) reach.Stage(2, 2);
}

void DevelopImageRender::AddMosaicReach(Reach& reach, bool rows) const
{
    // Raw output sampled down keeps whole 2 x 2 cells: the second sample of a cell lies up to
    // subSample - 1 before the output row or column it stands for.
    if (modes_.passThrough != 0 && SubSample() > 1) reach.Stage(SubSample(), 0);
    if (!Interpolated()) return;
    const int32_t edge =
        mosaicStage_ == V21MosaicStage::InterpolateB ? StripWindow::kMosaicEdge + 1 : StripWindow::kMosaicEdge;
    reach.Stage(3, rows ? edge : 3);
}

std::unique_ptr<SdkCfaFilter> DevelopImageRender::NewMosaicStage() const
{
    const int16_t step = static_cast<int16_t>(SubSample() / 2);
    if (!StageAllocAllowed()) return nullptr;
    std::unique_ptr<SdkCfaFilter> stage;
    switch (mosaicStage_) {
    case V21MosaicStage::Decimate:
        stage.reset(new (std::nothrow) SdkCfaDecimate(step));
        break;
    case V21MosaicStage::QuadSplit:
        stage.reset(new (std::nothrow) SdkCfaQuadSplit(step));
        break;
    case V21MosaicStage::InterpolateB:
        stage.reset(new (std::nothrow) SdkCfaInterpolateB(static_cast<int16_t>(pipeline_.Params().MosaicFlatThreshold),
                                                          modes_.output));
        break;
    case V21MosaicStage::InterpolateA:
        stage.reset(new (std::nothrow) SdkCfaInterpolateA(modes_.output));
        break;
    }
    if (stage) stage->SetExecution(pipeline_.Execution());
    return stage;
}

}  // namespace TethrixSdk
