#include "raw_image/pipeline/V30ImageRender.h"

#include <algorithm>

#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/V30StripWorker.h"
#include "raw_image/stages/SdkChromaFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kSharpenOverlap = 2;

}  // namespace

V30ImageRender::V30ImageRender(SdkPipelineV30& pipeline) : DevelopImageRender(pipeline), pipeline_(pipeline) {}

SdkStatus V30ImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    if (const SdkStatus status = ChooseFormats(pipeline_.LinearScale())) return status;
    ChooseMosaicStage();
    ChooseSharpening();
    if (const SdkStatus status = PrepareChroma()) return status;
    if (const SdkStatus status = PlanStrips(buffer)) return status;
    if (const SdkStatus status = SizeStripBuffers()) return status;

    // The mosaic lookup clips at the ceiling.
    if (const SdkStatus status = PrepareBalance(
            int32_t{p.BalanceTableMax} + 1, std::min<int32_t>(p.BalanceTableMax, SdkPipelineV30::kSampleCeiling) + 1))
        return status;

    if (const SdkStatus status = PrepareColour(Clip().totalColumnMargin)) return status;
    PrepareSharpening();
    if (const SdkStatus status = PrepareRamp()) return status;
    return LoadRaster();
}

// Interpolation at full size sharpens whenever a sharpening amount is set; single-plane data at full
// size sharpens its one plane. Each adds two overlap rows and columns to every strip. Raw output
// passes the mosaic through unchanged and is never sharpened.
void V30ImageRender::ChooseSharpening()
{
    const bool amount = pipeline_.Params().SharpenAmount != 0;
    sharpening_.mode = 1;
    switch (MosaicStage()) {
    case V21MosaicStage::InterpolateA:
    case V21MosaicStage::InterpolateB:
        if (amount && Modes().passThrough == 0) sharpening_.mode = 0;
        break;
    case V21MosaicStage::Decimate:
        if (amount && SubSample() == 1) sharpening_.mode = 2;
        break;
    case V21MosaicStage::QuadSplit:
        break;
    }
    if (sharpening_.mode != 1) clip_.overlapRows = clip_.overlapColumns = kSharpenOverlap;
}

// The chroma filter runs on interpolated planes at full size only; its unfinished border joins the
// strips' margins.
SdkStatus V30ImageRender::PrepareChroma()
{
    chroma_ = pipeline_.Params().ChromaSettingsBlock;
    const bool interpolated =
        MosaicStage() == V21MosaicStage::InterpolateA || MosaicStage() == V21MosaicStage::InterpolateB;
    if (chroma_ != nullptr) chroma_->FilterEnabled = interpolated && Modes().passThrough == 0 ? 1 : 0;
    SdkChromaFilter filter;
    if (const SdkStatus status = filter.SetSettings(chroma_)) return status;
    return filter.WidenMargins(clip_);
}

// The buffers of the largest part of the window with all its margins, never larger than the
// window needs.
SdkStatus V30ImageRender::SizeStripBuffers()
{
    const StripPlan largest = LargestStrip();
    if (const SdkStatus status = pipeline_.GetStripBufferSizesEx(sizes_, largest, clip_, SubSample(), 2)) return status;
    return PlanParts(clip_.totalRowMargin, clip_.totalColumnMargin, Plan().rowMargin, SeamReach(true), SeamReach(false),
                     2, true);
}

// The column defects read two rows and columns around a defect, and the second pass reads the
// first pass's greens of a paired column two rows away, so four in all; they leave those within
// four of the edge. The chroma filter reads ten around a sample and finishes none nearer the edge; the
// sharpening reads two and leaves its two outer rows and columns.
int32_t V30ImageRender::SeamReach(bool rows) const
{
    const PipelineParams& p = pipeline_.Params();
    Reach reach;
    AddNoiseReach(reach);
    const SdkColumnDefects* defects = p.DefectList;
    if (defects != nullptr && defects->enabled != 0 && defects->count > 0 && SubSample() == 1) reach.Stage(4, 4);
    AddMosaicReach(reach, rows);
    const int32_t edge = rows ? StripWindow::kMosaicEdge : 0;
    if (clip_.chromaRows != 0) reach.Stage(clip_.chromaRows, edge + clip_.chromaRows);
    if (sharpening_.mode != 1) reach.Stage(2, edge + 2);
    return reach.depth;
}

std::unique_ptr<StripWorker> V30ImageRender::NewWorker(SdkStatus& status)
{
    auto worker = std::make_unique<V30StripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

}  // namespace TethrixSdk
