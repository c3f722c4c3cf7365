#include "raw_image/pipeline/PlainStripWorker.h"

#include <new>

#include "raw_image/pipeline/PlainImageRender.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/SdkSensorCorrection.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

PlainStripWorker::PlainStripWorker(PlainImageRender& render) : RawStripWorker(render), render_(render) {}

PlainStripWorker::~PlainStripWorker() = default;

SdkStatus PlainStripWorker::CreateMosaicStage()
{
    const int32_t step = render_.SubSample() / 2;
    if (!StageAllocAllowed()) return sdk_status::kProcessingNoMemory;
    if (!render_.Mosaic()) {
        mosaic_.reset(new (std::nothrow) SdkCfaDecimate);
        if (mosaic_) {
            if (const SdkStatus status = mosaic_->SetStep(static_cast<int16_t>(step))) return status;
        }
    } else if (render_.SubSample() > 1) {
        mosaic_.reset(new (std::nothrow) SdkCfaQuadSplit);
        if (mosaic_) {
            if (const SdkStatus status = mosaic_->SetStep(static_cast<int16_t>(step))) return status;
        }
    } else {
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateA);
        if (mosaic_) {
            if (const SdkStatus status = mosaic_->SetOutputMode(render_.Modes().interpolation)) return status;
        }
    }
    if (!mosaic_) return sdk_status::kProcessingNoMemory;
    mosaic_->SetExecution(render_.Pipeline().Execution());
    return sdk_status::kOk;
}

SdkStatus PlainStripWorker::Allocate()
{
    const SdkImagePipeline& pipeline = render_.Pipeline();
    if (const SdkStatus status = CreateMosaicStage()) return status;
    const StripBufferSizes& sizes = render_.Sizes();
    const bool ok = AllocateBytes(raw_, sizes.rawStrip) && AllocateBytes(wide_, sizes.wideStrip) &&
                    AllocatePlanes(render_.FourthPlaneBytes());
    if (!ok) return sdk_status::kProcessingNoMemory;
    unpack_ = *pipeline.MainUnpackStage();
    calibration_ = pipeline.CalibrationStage()->Clone();
    return calibration_ ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus PlainStripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    bytes = 0;
    SdkImagePipeline& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const StripPlan& plan = render_.Plan();
    const int32_t s = render_.SubSample();
    StripRect rect;
    if (const SdkStatus status = SourceRect(pipeline, index, rect)) return status;
    const int32_t width = rect.width;
    const int32_t outColumns = rect.width - 2 * plan.columnMargin;
    const int32_t outRows = rect.height - 2 * plan.rowMargin;

    RegionClip clip = render_.Clip();
    if (const SdkStatus status =
            pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, raw_.get(), 1, 1, p.RasterLeadBytes, clip))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status = unpack_.SetRowLength(width)) return status;
    if (const SdkStatus status = unpack_.Unpack(raw_.get(), wide_.get(), rect.y, rect.height)) return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status = calibration_->SetRowLength(width)) return status;
    if (const SdkStatus status = calibration_->Correct(rect.x, rect.y, wide_.get(), wide_.get(), rect.height))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const SdkStatus status = SplitMosaic(wide_.get(), width, plan.rowMargin, outRows, render_.Modes().passThrough,
                                             green, colour2, colour3))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (render_.Mosaic()) {
        SdkLut tone = render_.Tone();
        tone.SetWidth(static_cast<uint16_t>(width / s));
        tone.SetRows(static_cast<uint16_t>(outRows / s));
        if (const SdkStatus status = tone.ApplyToPlanes(colour2, green, colour3)) return status;
    }

    const auto stripColumns = static_cast<uint16_t>(outColumns / s);
    const auto stripRows = static_cast<uint16_t>(outRows / s);
    if (const SdkStatus status = ConvertColour(render_.ColourLock(), colour2, green, colour3, plane4_.get(),
                                               stripColumns, stripRows, plan.columnMargin, plan.columnMargin))
        return status;
    render_.NoteConversion();
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status = WriteStrip(render_.WrittenType(), plan.columnMargin, stripColumns, stripRows, colour2,
                                            green, colour3, plane4_.get(), out, bytes))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
