#include "raw_image/pipeline/V23StripWorker.h"

#include <algorithm>
#include <new>

#include "raw_image/pipeline/V23ImageRender.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaInterpolateC.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kSampleShift = 4;

// A table stage over `rows` rows of `width` samples.
SdkLut TableStage(const SdkImagePipeline& pipeline, int32_t mode, TableView<uint16_t> table, int32_t width,
                  int32_t rows)
{
    SdkLut stage;
    stage.SetExecution(pipeline.Execution());
    stage.SetMode(mode);
    stage.SetTable(table);
    stage.SetWidth(static_cast<uint16_t>(width));
    stage.SetRows(static_cast<uint16_t>(rows));
    return stage;
}

}  // namespace

V23StripWorker::V23StripWorker(V23ImageRender& render) : RawStripWorker(render), render_(render) {}

V23StripWorker::~V23StripWorker() = default;

SdkStatus V23StripWorker::CreateMosaicStage()
{
    const PipelineParams& p = render_.Pipeline().Params();
    const auto step = static_cast<int16_t>(render_.SubSample() / 2);
    if (!StageAllocAllowed()) return sdk_status::kProcessingNoMemory;
    switch (render_.MosaicStage()) {
    case V23MosaicStage::Decimate:
        mosaic_.reset(new (std::nothrow) SdkCfaDecimate);
        if (mosaic_) {
            if (const SdkStatus status = mosaic_->SetStep(step)) return status;
        }
        break;
    case V23MosaicStage::QuadSplit:
        mosaic_.reset(new (std::nothrow) SdkCfaQuadSplit);
        if (mosaic_) {
            if (const SdkStatus status = mosaic_->SetStep(step)) return status;
        }
        break;
    case V23MosaicStage::InterpolateB:
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateB);
        if (!mosaic_) break;
        if (const SdkStatus status =
                SdkImagePipeline::FirstFailure({mosaic_->SetFlatThreshold(static_cast<int16_t>(p.MosaicFlatThreshold)),
                                                mosaic_->SetOutputMode(render_.Modes().output)}))
            return status;
        break;
    case V23MosaicStage::InterpolateC: {
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateC);
        if (!mosaic_) break;
        SdkStatus status = mosaic_->SetOutputMode(render_.Modes().output);
        if (status == 0) status = mosaic_->SetHorizontalThreshold(p.MosaicThresholdH);
        if (status == 0) status = mosaic_->SetVerticalThreshold(p.MosaicThresholdV);
        if (status != 0) return status;
        break;
    }
    }
    if (!mosaic_) return sdk_status::kProcessingNoMemory;
    mosaic_->SetExecution(render_.Pipeline().Execution());
    return sdk_status::kOk;
}

SdkStatus V23StripWorker::Allocate()
{
    if (const SdkStatus status = CreateMosaicStage()) return status;
    const bool ok = AllocateBytes(strip_, render_.Sizes().wideStrip) && AllocatePlanes(0);
    return ok ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus V23StripWorker::PrepareSamples(const StripRect& rect, StripSteps* steps)
{
    const SdkPipelineV23& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const DevelopModesB& modes = render_.Modes();
    const bool variantB = render_.Variant() == SdkPipelineV23::Variant::B;
    const int32_t w = rect.width, h = rect.height;
    int16_t* strip = strip_.get();

    if (const SdkStatus status = TableStage(pipeline, modes.raw, p.CompandTable, w, h).ApplyToPlane(strip))
        return status;
    if (const SdkStatus status = TableStage(pipeline, modes.shift, {}, w, h).ShiftLeft(strip, kSampleShift))
        return status;
    const int32_t toneMode = variantB ? modes.noise : modes.tone;
    if (const SdkStatus status = TableStage(pipeline, toneMode, p.MosaicToneTable, w, h).ApplyToPlane(strip))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (modes.noise != 2) {
        if (const SdkStatus status = FilterNoise(pipeline, strip, w, h)) return status;
    }
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (variantB) {
        if (const SdkStatus status = TableStage(pipeline, modes.noise, p.MosaicToneTable2, w, h).ApplyToPlane(strip))
            return status;
        if (Stopped(steps)) return sdk_status::kStoppedByClient;
    }
    return sdk_status::kOk;
}

SdkStatus V23StripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    return RenderStrip(index, PlannedRows(), out, bytes, steps, SdkPipelineV23::kSingleStripSteps);
}

SdkStatus V23StripWorker::RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window,
                                       uint8_t* out, StripSteps* steps)
{
    SdkPipelineV23& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const DevelopModesB& modes = render_.Modes();
    const int32_t s = render_.SubSample();
    const StripRect rect = window.Rect(strip);
    const int32_t w = rect.width;
    const int32_t left = window.LeftMargin(rows) / s, right = window.RightMargin(rows) / s;
    const int32_t mosaicFirst = window.MosaicFirst(rows);
    const int32_t mosaicRows = window.MosaicEnd(rows) - mosaicFirst;

    RegionClip clip = render_.Clip();
    if (const SdkStatus status = CopyStoredSamples(pipeline, rect, strip_.get(), clip)) return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    if (const SdkStatus status = PrepareSamples(rect, steps)) return status;

    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const SdkStatus status = SplitMosaic(strip_.get(), w, mosaicFirst - window.first, mosaicRows, modes.passThrough,
                                             green, colour2, colour3))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    const int32_t planeWidth = w / s;
    if (const SdkStatus status =
            Sharpen(pipeline, render_.Sharpening(), planeWidth, mosaicRows / s, colour2, green, colour3))
        return status;

    // Balance, colour and ramp map each pixel on its own: only the rows written out are mapped.
    const auto columns = static_cast<uint16_t>(window.Columns() / s);
    const auto outputRows = static_cast<uint16_t>((window.outputEnd - window.outputFirst) / s);
    const ptrdiff_t skip = static_cast<ptrdiff_t>((rows.outputTop + window.outputFirst - mosaicFirst) / s) * planeWidth;
    colour2 += skip;
    green += skip;
    colour3 += skip;

    // The balance tables hold 4096 entries whatever the tone table's length; they are looked up within
    // the tone table's.
    const size_t balanceLength = p.MosaicToneTable.size();
    SdkLut balancing = TableStage(pipeline, modes.balance, {}, planeWidth, outputRows);
    if (const SdkStatus status = balancing.ApplyTables3(
            colour2, green, colour3, pipeline.RenderBalanceTable(0).First(balanceLength),
            pipeline.RenderBalanceTable(1).First(balanceLength), pipeline.RenderBalanceTable(2).First(balanceLength)))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status =
            render_.Colour().ApplyStrip(colour2, green, colour3, nullptr, columns, outputRows, left, right))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    const TableView<uint16_t> ramp = pipeline.OutputRamp();
    SdkLut ramping = TableStage(pipeline, modes.ramp, ramp, planeWidth, outputRows);
    if (const SdkStatus status = ramping.ApplyTables3(colour2, green, colour3, ramp, ramp, ramp)) return status;

    if (const SdkStatus status = WriteRows(render_.OutputType(), left, right, columns, window.destRows / s,
                                           window.Written(s), colour2, green, colour3, nullptr, out))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
