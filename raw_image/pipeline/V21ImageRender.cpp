#include "raw_image/pipeline/V21ImageRender.h"

#include <algorithm>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/V21StripWorker.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kSharpenOverlapRows = 2;

}  // namespace

V21ImageRender::V21ImageRender(SdkPipelineV21& pipeline) : DevelopImageRender(pipeline), pipeline_(pipeline) {}

SdkStatus V21ImageRender::Begin(const SdkImageBuffer& buffer)
{
    if (const SdkStatus status = ChooseFormats(pipeline_.RenderScale())) return status;
    HighestBitIndex(Scale(), shift_);
    ChooseMosaicStage();
    ChooseSharpening();
    if (const SdkStatus status = PlanStrips(buffer)) return status;

    // The balance stage indexes the calibrated range.
    if (const SdkStatus status = PrepareBalance(SdkPipelineV21::kTableEntries, pipeline_.CalibratedMaximum() + 1))
        return status;

    if (const SdkStatus status = PrepareColour(Plan().columnMargin)) return status;
    PrepareSharpening();
    if (const SdkStatus status = PrepareRamp()) return status;

    if (const SdkStatus status =
            PlanParts(OutputTop(), Plan().columnMargin, Plan().rowMargin, SeamReach(true), SeamReach(false), 2, true))
        return status;
    return LoadRaster();
}

// Only an interpolated render sharpens, and then every strip reads two more rows on each side.
// Raw output passes the mosaic through the interpolator unchanged: it is not sharpened, which
// would run a colour filter over the mosaic (and add the detail once per aliased plane).
void V21ImageRender::ChooseSharpening()
{
    const PipelineParams& p = pipeline_.Params();
    const bool interpolated =
        (MosaicStage() == V21MosaicStage::InterpolateA || MosaicStage() == V21MosaicStage::InterpolateB) &&
        Modes().passThrough == 0;
    const bool sharpen = interpolated && p.SharpenAmount != 0 && p.RenderWord != 0;
    sharpening_.mode = sharpen ? 0 : 1;
    clip_.overlapRows = sharpen ? kSharpenOverlapRows : 0;
}

// Sharpening reads two rows and columns around a sample and leaves its two outer rows and
// columns of the planes as they are.
int32_t V21ImageRender::SeamReach(bool rows) const
{
    Reach reach;
    AddNoiseReach(reach);
    AddMosaicReach(reach, rows);
    if (sharpening_.mode != 1) reach.Stage(2, rows ? StripWindow::kMosaicEdge + 2 : 2);
    return reach.depth;
}

std::unique_ptr<StripWorker> V21ImageRender::NewWorker(SdkStatus& status)
{
    auto worker = std::make_unique<V21StripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

}  // namespace TethrixSdk
