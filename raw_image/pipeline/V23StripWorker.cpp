#include "raw_image/pipeline/V23StripWorker.h"

#include <algorithm>
#include <new>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/pipeline/V23ImageRender.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaInterpolateC.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/StageStatus.h"

namespace {

constexpr int32_t kSampleShift = 4;

template <class T>
bool AllocateBytes(std::unique_ptr<T[]>& buffer, uint64_t bytes)
{
    if (bytes > SdkImagePipeline::kLargestBuffer)
        return false;
    buffer = StageAllocZeroed<T>(static_cast<size_t>((bytes + sizeof(T) - 1) / sizeof(T)));
    return buffer != nullptr;
}

bool Stopped(StripSteps* steps) { return steps != nullptr && !steps->Step(); }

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

V23StripWorker::V23StripWorker(V23ImageRender& render) : render_(render) {}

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
    const StripBufferSizes& sizes = render_.Sizes();
    const bool ok = AllocateBytes(strip_, sizes.wideStrip) && AllocateBytes(plane1_, sizes.plane1) &&
                    AllocateBytes(plane2_, sizes.plane2) && AllocateBytes(plane3_, sizes.plane3);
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
        SdkSigmaNoiseFilter noise;
        noise.SetExecution(pipeline.Execution());
        SigmaNoiseSettings& n = noise.Settings();
        n.width = static_cast<uint16_t>(w);
        n.height = static_cast<uint16_t>(h);
        n.tableLength = p.NoiseLevel;
        n.colour2Table = p.NoiseParam1;
        n.greenTable = p.NoiseParam2;
        n.colour3Table = p.NoiseParam3;
        if (const uint32_t status = noise.Apply(strip))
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

void V23StripWorker::SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const
{
    const int32_t s = render_.SubSample();
    for (int32_t i = 0; i < rows; ++i) {
        const int16_t* row = band + static_cast<ptrdiff_t>(i / 2 * 2 * s + i % 2) * bandWidth;
        int16_t* out = plane1_.get() + static_cast<ptrdiff_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j)
            out[j] = row[j / 2 * 2 * s + j % 2];
    }
}

uint32_t V23StripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    bytes = 0;
    SdkPipelineV23& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const DevelopModesB& modes = render_.Modes();
    const StripPlan& plan = render_.Plan();
    const SdkRect16& window = render_.Window();
    const int32_t s = render_.SubSample();
    const int32_t o = static_cast<int16_t>(render_.Clip().overlapRows);
    StripRect rect;
    if (const uint32_t status = pipeline.GetStripSourceRect(index, plan, window.x, window.y, window.width,
                                                            window.height, rect, render_.Rotation(), render_.Clip()))
        return status;
    const int32_t w = rect.width;
    const int32_t innerColumns = rect.width - 2 * plan.columnMargin;
    const int32_t innerRows = rect.height - 2 * plan.rowMargin;

    RegionClip clip = render_.Clip();
    pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, reinterpret_cast<uint8_t*>(strip_.get()),
                        p.StoredSampleBytes, 2, p.RasterLeadBytes, clip);
    if (Stopped(steps))
        return stage_status::kRenderStopped;
    if (const uint32_t status = PrepareSamples(rect, steps))
        return status;

    int16_t* band = strip_.get() + static_cast<ptrdiff_t>(plan.rowMargin) * w;
    const int16_t* above = plan.rowMargin >= 3 ? band - 3 * static_cast<ptrdiff_t>(w) : band;
    const int16_t* below = band + static_cast<ptrdiff_t>(innerRows) * w;
    mosaic_->SetBuffers(above, band, below, plane1_.get(), plane2_.get(), plane3_.get(),
                        static_cast<int16_t>(innerRows), static_cast<int16_t>(w), modes.passThrough);
    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const uint32_t status = mosaic_->Process(green, colour2, colour3))
        return status;
    if (modes.passThrough != 0 && s > 1) {
        SampleMosaicCells(band, w, innerRows / s, innerColumns / s);
        green = colour2 = colour3 = plane1_.get();
    }
    if (Stopped(steps))
        return stage_status::kRenderStopped;

    const int32_t planeWidth = w / s;
    const int32_t planeRows = innerRows / s;
    SdkSharpenFilter sharpen;
    sharpen.SetExecution(pipeline.Execution());
    sharpen.Settings() = render_.Sharpening();
    sharpen.Settings().width = static_cast<uint16_t>(planeWidth);
    sharpen.Settings().height = static_cast<uint16_t>(planeRows);
    if (const uint32_t status = sharpen.Apply(colour2, green, colour3))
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

    const int32_t writtenRows = planeRows - 2 * o;
    const ptrdiff_t skip = static_cast<ptrdiff_t>(o) * planeWidth;
    SdkOutputWriter writer;
    writer.Setup(render_.OutputType(), static_cast<float>(render_.Rotation()), plan.columnMargin, plan.columnMargin,
                 render_.PadBytes(), columns, writtenRows, render_.BytesPerSample(), render_.Channels());
    if (const uint32_t status = writer.WriteStrip(colour2 + skip, green + skip, colour3 + skip, nullptr, out))
        return status;
    bytes = writer.GetStripPadBytes() + static_cast<uint32_t>((innerRows - 2 * o) / s) * columns *
                                            static_cast<uint32_t>(render_.BytesPerSample() * render_.Channels());
    if (Stopped(steps))
        return stage_status::kRenderStopped;
    return image_status::kOk;
}
