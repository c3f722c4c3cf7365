#include "raw_image/pipeline/V23StripWorker.h"

#include <algorithm>
#include <new>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/V23ImageRender.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaInterpolateC.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/StageStatus.h"

namespace {

constexpr int32_t kSampleShift = 4;

// A table stage over `rows` rows of `width` samples.
SdkLut TableStage(const SdkImagePipeline& pipeline, int32_t mode, const uint16_t* table, uint32_t length, int32_t width,
                  int32_t rows)
{
    SdkLut stage;
    stage.SetExecution(pipeline.Execution());
    stage.SetMode(mode);
    stage.SetTable(table);
    stage.SetLength(static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)));
    stage.SetWidth(static_cast<uint16_t>(width));
    stage.SetRows(static_cast<uint16_t>(rows));
    return stage;
}

}  // namespace

V23StripWorker::V23StripWorker(V23ImageRender& render) : RawStripWorker(render), render_(render) {}

V23StripWorker::~V23StripWorker() = default;

uint32_t V23StripWorker::CreateMosaicStage()
{
    const PipelineParams& p = render_.Pipeline().Params();
    const auto step = static_cast<int16_t>(render_.SubSample() / 2);
    if (!StageAllocAllowed())
        return image_status::kOutOfMemory;
    switch (render_.MosaicStage()) {
    case V23MosaicStage::Decimate:
        mosaic_.reset(new (std::nothrow) SdkCfaDecimate);
        if (mosaic_)
            mosaic_->SetStep(step);
        break;
    case V23MosaicStage::QuadSplit:
        mosaic_.reset(new (std::nothrow) SdkCfaQuadSplit);
        if (mosaic_)
            mosaic_->SetStep(step);
        break;
    case V23MosaicStage::InterpolateB:
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateB);
        // Its status is of no consequence: the threshold is whatever the file gave.
        if (mosaic_)
            mosaic_->SetFlatThreshold(static_cast<int16_t>(p.MosaicFlatThreshold));
        if (mosaic_)
            mosaic_->SetOutputMode(render_.Modes().output);
        break;
    case V23MosaicStage::InterpolateC: {
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateC);
        if (!mosaic_)
            break;
        uint32_t status = mosaic_->SetOutputMode(render_.Modes().output);
        if (status == 0)
            status = mosaic_->SetHorizontalThreshold(p.MosaicThresholdH);
        if (status == 0)
            status = mosaic_->SetVerticalThreshold(p.MosaicThresholdV);
        if (status != 0)
            return status;
        break;
    }
    }
    if (!mosaic_)
        return image_status::kOutOfMemory;
    mosaic_->SetExecution(render_.Pipeline().Execution());
    return image_status::kOk;
}

uint32_t V23StripWorker::Allocate()
{
    if (const uint32_t status = CreateMosaicStage())
        return status;
    const bool ok = AllocateBytes(strip_, render_.Sizes().wideStrip) && AllocatePlanes(0);
    return ok ? image_status::kOk : image_status::kOutOfMemory;
}

uint32_t V23StripWorker::PrepareSamples(const StripRect& rect, StripSteps* steps)
{
    const SdkPipelineV23& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const DevelopModesB& modes = render_.Modes();
    const bool variantB = render_.Variant() == SdkPipelineV23::Variant::B;
    const int32_t w = rect.width, h = rect.height;
    int16_t* strip = strip_.get();

    if (const uint32_t status =
            TableStage(pipeline, modes.raw, p.CompandTable, p.CompandTableLength, w, h).ApplyToPlane(strip))
        return status;
    if (const uint32_t status = TableStage(pipeline, modes.shift, nullptr, 0, w, h).ShiftLeft(strip, kSampleShift))
        return status;
    const int32_t toneMode = variantB ? modes.noise : modes.tone;
    if (const uint32_t status =
            TableStage(pipeline, toneMode, p.MosaicToneTable, p.MosaicToneLength, w, h).ApplyToPlane(strip))
        return status;
    if (Stopped(steps))
        return stage_status::kRenderStopped;

    if (modes.noise != 2) {
        if (const uint32_t status = FilterNoise(pipeline, strip, w, h))
            return status;
    }
    if (Stopped(steps))
        return stage_status::kRenderStopped;

    if (variantB) {
        if (const uint32_t status = TableStage(pipeline, modes.noise, p.MosaicToneTable2, p.MosaicToneLength2, w, h)
                                        .ApplyToPlane(strip))
            return status;
        if (Stopped(steps))
            return stage_status::kRenderStopped;
    }
    return image_status::kOk;
}

uint32_t V23StripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    bytes = 0;
    SdkPipelineV23& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const DevelopModesB& modes = render_.Modes();
    const StripPlan& plan = render_.Plan();
    const int32_t s = render_.SubSample();
    const int32_t o = static_cast<int16_t>(render_.Clip().overlapRows);
    StripRect rect;
    if (const uint32_t status = SourceRect(pipeline, index, rect))
        return status;
    const int32_t w = rect.width;
    const int32_t innerColumns = rect.width - 2 * plan.columnMargin;
    const int32_t innerRows = rect.height - 2 * plan.rowMargin;

    RegionClip clip = render_.Clip();
    CopyStoredSamples(pipeline, rect, strip_.get(), clip);
    if (Stopped(steps))
        return stage_status::kRenderStopped;
    if (const uint32_t status = PrepareSamples(rect, steps))
        return status;

    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const uint32_t status = SplitMosaic(strip_.get(), w, plan.rowMargin, innerRows, innerRows, innerColumns, modes.passThrough,
                                            green, colour2, colour3))
        return status;
    if (Stopped(steps))
        return stage_status::kRenderStopped;

    const int32_t planeWidth = w / s;
    const int32_t planeRows = innerRows / s;
    if (const uint32_t status = Sharpen(pipeline, render_.Sharpening(), planeWidth, planeRows, colour2, green, colour3))
        return status;

    // The balance tables hold 4096 entries whatever the tone table's length.
    const uint16_t* balance = pipeline.RenderBalanceTables();
    const uint32_t balanceLength = std::min<uint32_t>(p.MosaicToneLength, SdkPipelineV23::kTableEntries);
    SdkLut balancing = TableStage(pipeline, modes.balance, nullptr, balanceLength, planeWidth, planeRows);
    if (const uint32_t status = balancing.ApplyTables3(colour2, green, colour3, balance,
                                                       balance + SdkPipelineV23::kTableEntries,
                                                       balance + 2 * SdkPipelineV23::kTableEntries))
        return status;
    if (Stopped(steps))
        return stage_status::kRenderStopped;

    const auto columns = static_cast<uint16_t>(innerColumns / s);
    if (const uint32_t status =
            render_.Colour().ApplyStrip(colour2, green, colour3, nullptr, columns, static_cast<uint16_t>(planeRows)))
        return status;
    if (Stopped(steps))
        return stage_status::kRenderStopped;

    const uint16_t* ramp = pipeline.OutputRampTable();
    SdkLut ramping = TableStage(pipeline, modes.ramp, ramp, pipeline.OutputRampLength(), planeWidth, planeRows);
    if (const uint32_t status = ramping.ApplyTables3(colour2, green, colour3, ramp, ramp, ramp))
        return status;

    const ptrdiff_t skip = static_cast<ptrdiff_t>(o) * planeWidth;
    if (const uint32_t status = WriteStrip(render_.OutputType(), plan.columnMargin, columns, planeRows - 2 * o,
                                           colour2 + skip, green + skip, colour3 + skip, nullptr, out, bytes))
        return status;
    if (Stopped(steps))
        return stage_status::kRenderStopped;
    return image_status::kOk;
}
