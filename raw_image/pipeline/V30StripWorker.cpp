#include "raw_image/pipeline/V30StripWorker.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/pipeline/V30ImageRender.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/SdkChromaFilter.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/StageStatus.h"

namespace {

template <class T>
bool AllocateBytes(std::unique_ptr<T[]>& buffer, uint64_t bytes)
{
    if (bytes > SdkImagePipeline::kLargestBuffer) return false;
    buffer = StageAllocZeroed<T>(static_cast<size_t>((bytes + sizeof(T) - 1) / sizeof(T)));
    return buffer != nullptr;
}

bool Stopped(StripSteps* steps) { return steps != nullptr && !steps->Step(); }

// Runs `apply(first, end)` over row ranges of the pool (each an even number of rows after `begin`,
// so 2 x 2 cells and gain blocks stay whole); the first failure of any range.
template <class Apply>
uint32_t OverRows(const StageExecution& execution, int32_t begin, int32_t end, Apply apply)
{
    std::atomic<uint32_t> failure{0};
    ForEachRowRange(execution, begin, end, [&](int32_t first, int32_t last) {
        const uint32_t status = apply(first, last);
        uint32_t none = 0;
        if (status != 0) failure.compare_exchange_strong(none, status);
    });
    return failure.load();
}

int32_t Clamped(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); }

}  // namespace

V30StripWorker::V30StripWorker(V30ImageRender& render) : render_(render) {}

V30StripWorker::~V30StripWorker() = default;

uint32_t V30StripWorker::CreateMosaicStage()
{
    const int16_t step = static_cast<int16_t>(render_.SubSample() / 2);
    if (!StageAllocAllowed()) return image_status::kOutOfMemory;
    switch (render_.MosaicStage()) {
    case V21MosaicStage::Decimate:
        mosaic_.reset(new (std::nothrow) SdkCfaDecimate);
        if (mosaic_) mosaic_->SetStep(step);
        break;
    case V21MosaicStage::QuadSplit:
        mosaic_.reset(new (std::nothrow) SdkCfaQuadSplit);
        if (mosaic_) mosaic_->SetStep(step);
        break;
    case V21MosaicStage::InterpolateB:
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateB);
        if (mosaic_) mosaic_->SetFlatThreshold(static_cast<int16_t>(render_.Pipeline().Params().MosaicFlatThreshold));
        if (mosaic_) mosaic_->SetOutputMode(render_.Modes().output);
        break;
    case V21MosaicStage::InterpolateA:
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateA);
        if (mosaic_) mosaic_->SetOutputMode(render_.Modes().output);
        break;
    }
    if (!mosaic_) return image_status::kOutOfMemory;
    mosaic_->SetExecution(render_.Pipeline().Execution());
    if (!StageAllocAllowed()) return image_status::kOutOfMemory;
    chroma_.reset(new (std::nothrow) SdkChromaFilter);
    if (!chroma_) return image_status::kOutOfMemory;
    chroma_->SetExecution(render_.Pipeline().Execution());
    return chroma_->SetSettings(render_.Chroma());
}

uint32_t V30StripWorker::Allocate()
{
    if (const uint32_t status = CreateMosaicStage()) return status;
    const StripBufferSizes& sizes = render_.Sizes();
    const bool ok = AllocateBytes(strip_, sizes.rawStrip) && AllocateBytes(wide_, 2 * sizes.rawStrip) &&
                    AllocateBytes(plane1_, sizes.plane1) && AllocateBytes(plane2_, sizes.plane2) &&
                    AllocateBytes(plane3_, sizes.plane3) &&
                    (render_.FourthPlaneBytes() == 0 || AllocateBytes(plane4_, render_.FourthPlaneBytes()));
    if (!ok) return image_status::kOutOfMemory;
    if (render_.FourthPlaneBytes() == 0) plane4_.reset();
    return image_status::kOk;
}

uint32_t V30StripWorker::Linearise(const StripRect& rect)
{
    const PipelineParams& p = render_.Pipeline().Params();
    const int32_t w = rect.width;
    return OverRows(render_.Pipeline().Execution(), 0, rect.height, [&](int32_t first, int32_t end) {
        SdkLut compand;
        compand.SetWidth(static_cast<uint16_t>(w));
        compand.SetRows(static_cast<uint16_t>(end - first));
        compand.SetMode(render_.Modes().compand);
        compand.SetWideTable(p.LinearTable);
        compand.SetLength(Clamped(p.CompandTableLength));
        const ptrdiff_t at = static_cast<ptrdiff_t>(first) * w;
        return compand.ExpandToWide(strip_.get() + at, wide_.get() + at, p.LinearLimit);
    });
}

// Offsets of the samples inside the raster; the pads keep what the table made of their zeros,
// which the gains never read.
uint32_t V30StripWorker::AddOffsets(const StripRect& rect, const RegionClip& clip)
{
    const PipelineParams& p = render_.Pipeline().Params();
    const int32_t w = rect.width;
    const int32_t rows = rect.height - clip.top - clip.bottom;
    const int32_t gap = clip.left + clip.right;
    if (rows <= 0 || w - gap <= 0) return image_status::kOk;
    int32_t* body = wide_.get() + static_cast<ptrdiff_t>(clip.top) * w + clip.left;
    return OverRows(render_.Pipeline().Execution(), 0, rows, [&](int32_t first, int32_t end) {
        SdkLut offsets;
        offsets.SetWidth(static_cast<uint16_t>(w));
        offsets.SetRows(static_cast<uint16_t>(end - first));
        offsets.SetMode(render_.Modes().offset);
        offsets.SetLength(p.OffsetEnable);
        return offsets.AddOffsetsWide(body + static_cast<ptrdiff_t>(first) * w, p.ColumnOffsetsWide.data,
                                      p.ColumnOffsetsWide.count, p.RowOffsetsWide,
                                      static_cast<uint32_t>(std::max(p.OffsetEnable, 0)), p.LinearLimit,
                                      rect.x + clip.left, rect.y + clip.top + first, gap);
    });
}

// The gains read and write the samples inside the raster at their place in the strip. When pads
// cut the rows short the gain stage's rows (which it reads one after the other) are gathered into a
// packed copy and its results put back, so source and destination keep the strip's stride.
uint32_t V30StripWorker::ApplyGains(const StripRect& rect, const RegionClip& clip)
{
    const PipelineParams& p = render_.Pipeline().Params();
    const int32_t w = rect.width;
    const int32_t rows = rect.height - clip.top - clip.bottom;
    const int32_t gap = clip.left + clip.right;
    const int32_t columns = w - gap;
    if (rows <= 0 || columns <= 0) return image_status::kOk;
    const ptrdiff_t origin = static_cast<ptrdiff_t>(clip.top) * w + clip.left;
    const int32_t mapWidth = Clamped(p.RasterWidth);
    return OverRows(render_.Pipeline().Execution(), 0, rows, [&](int32_t first, int32_t end) {
        SdkLut gains;
        gains.SetWidth(static_cast<uint16_t>(columns));
        gains.SetRows(static_cast<uint16_t>(end - first));
        gains.SetMode(render_.Modes().gain);
        gains.SetTable(p.GainTable);
        gains.SetLength(Clamped(p.GainTableLength));
        const ptrdiff_t at = origin + static_cast<ptrdiff_t>(first) * w;
        auto apply = [&](const int32_t* source, int16_t* destination) {
            return gains.ApplyGainMapWide(source, destination, rect.x + clip.left, rect.y + clip.top + first,
                                          SdkPipelineV30::kSampleCeiling, p.GainBlockWidth, p.GainBlockHeight,
                                          mapWidth, render_.Scale(), 0);
        };
        if (gap == 0) return apply(wide_.get() + at, strip_.get() + at);
        const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(end - first);
        auto source = StageAlloc<int32_t>(count);
        auto destination = StageAlloc<int16_t>(count);
        if (!source || !destination) return image_status::kOutOfMemory;
        for (int32_t r = 0; r < end - first; ++r)
            std::copy_n(wide_.get() + at + static_cast<ptrdiff_t>(r) * w, columns,
                        source.get() + static_cast<ptrdiff_t>(r) * columns);
        if (const uint32_t status = apply(source.get(), destination.get())) return status;
        for (int32_t r = 0; r < end - first; ++r)
            std::copy_n(destination.get() + static_cast<ptrdiff_t>(r) * columns, columns,
                        strip_.get() + at + static_cast<ptrdiff_t>(r) * w);
        return image_status::kOk;
    });
}

uint32_t V30StripWorker::FilterNoise(const StripRect& rect)
{
    const PipelineParams& p = render_.Pipeline().Params();
    SdkSigmaNoiseFilter noise;
    noise.SetExecution(render_.Pipeline().Execution());
    SigmaNoiseSettings& n = noise.Settings();
    n.width = static_cast<uint16_t>(rect.width);
    n.height = static_cast<uint16_t>(rect.height);
    n.tableLength = p.NoiseLevel;
    n.colour2Table = p.NoiseParam1;
    n.greenTable = p.NoiseParam2;
    n.colour3Table = p.NoiseParam3;
    return noise.Apply(strip_.get());
}

uint32_t V30StripWorker::ApplyBalance(const StripRect& rect)
{
    const SdkPipelineV30& pipeline = render_.Pipeline();
    const int32_t w = rect.width;
    return OverRows(pipeline.Execution(), 0, rect.height, [&](int32_t first, int32_t end) {
        SdkLut part = render_.Balance();
        part.SetWidth(static_cast<uint16_t>(w));
        part.SetRows(static_cast<uint16_t>(end - first));
        return part.ApplyMosaicTables(strip_.get() + static_cast<ptrdiff_t>(first) * w, pipeline.BalanceTable(0),
                                      pipeline.BalanceTable(1), pipeline.BalanceTable(2));
    });
}

uint32_t V30StripWorker::Calibrate(const StripRect& rect, const RegionClip& clip, StripSteps* steps)
{
    SdkPipelineV30& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    if (const uint32_t status = Linearise(rect)) return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;
    if (const uint32_t status = AddOffsets(rect, clip)) return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;
    if (const uint32_t status = ApplyGains(rect, clip)) return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;
    if (const uint32_t status = FilterNoise(rect)) return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;
    const SdkColumnDefects* defects = p.DefectList;
    if (defects != nullptr && defects->enabled != 0 && defects->count > 0 && render_.SubSample() == 1) {
        if (const uint32_t status = pipeline.CorrectColumnDefects(strip_.get(), rect, *defects)) return status;
    }
    if (Stopped(steps)) return stage_status::kRenderStopped;
    if (const uint32_t status = ApplyBalance(rect)) return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;
    return image_status::kOk;
}

void V30StripWorker::SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const
{
    const int32_t s = render_.SubSample();
    for (int32_t i = 0; i < rows; ++i) {
        const int16_t* row = band + static_cast<ptrdiff_t>(i / 2 * 2 * s + i % 2) * bandWidth;
        int16_t* out = plane1_.get() + static_cast<ptrdiff_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j)
            out[j] = row[j / 2 * 2 * s + j % 2];
    }
}

uint32_t V30StripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    bytes = 0;
    SdkPipelineV30& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const StripPlan& plan = render_.Plan();
    const SdkRect16& window = render_.Window();
    const int32_t s = render_.SubSample();
    RegionClip clip = render_.Clip();
    StripRect rect;
    if (const uint32_t status = pipeline.GetStripSourceRect(index, plan, window.x, window.y, window.width,
                                                            window.height, rect, render_.Rotation(), clip))
        return status;
    const int32_t w = rect.width, h = rect.height;
    const int32_t c0 = clip.overlapRows, c2 = clip.chromaRows;
    const int32_t innerColumns = w - 2 * clip.totalColumnMargin;
    const int32_t innerRows = h - 2 * clip.totalRowMargin;
    const int32_t bandRows = innerRows + 2 * (c0 + c2);

    pipeline.CopyRegionClipped(rect.x, rect.y, w, h, strip_.get(), p.StoredSampleBytes, p.RasterLeadBytes, clip);
    if (Stopped(steps)) return stage_status::kRenderStopped;
    if (const uint32_t status = Calibrate(rect, clip, steps)) return status;

    int16_t* band = strip_.get() + static_cast<ptrdiff_t>(plan.rowMargin) * w;
    const int16_t* above = plan.rowMargin >= 3 ? band - 3 * static_cast<ptrdiff_t>(w) : band;
    const int16_t* below = band + static_cast<ptrdiff_t>(bandRows) * w;
    mosaic_->SetBuffers(above, band, below, plane1_.get(), plane2_.get(), plane3_.get(),
                        static_cast<int16_t>(bandRows), static_cast<int16_t>(w), render_.Modes().passThrough);
    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const uint32_t status = mosaic_->Process(green, colour2, colour3)) return status;
    if (render_.Modes().passThrough != 0 && s > 1) {
        SampleMosaicCells(band, w, innerRows / s, innerColumns / s);
        green = colour2 = colour3 = plane1_.get();
    }
    if (Stopped(steps)) return stage_status::kRenderStopped;

    if (const uint32_t status = chroma_->Apply(colour2, green, colour3, w, bandRows)) return status;

    const int32_t planeWidth = w / s;
    const ptrdiff_t chromaSkip = static_cast<ptrdiff_t>(c2) * planeWidth;
    SdkSharpenFilter sharpen;
    sharpen.SetExecution(pipeline.Execution());
    sharpen.Settings() = render_.Sharpening();
    sharpen.Settings().width = static_cast<uint16_t>(planeWidth);
    sharpen.Settings().height = static_cast<uint16_t>(innerRows + 2 * c0);
    if (const uint32_t status = sharpen.ApplyWithMax(colour2 + chromaSkip, green + chromaSkip, colour3 + chromaSkip,
                                                     static_cast<int16_t>(SdkPipelineV30::kSampleCeiling)))
        return status;

    SdkLut ramp = render_.Ramp();
    ramp.SetWidth(static_cast<uint16_t>(planeWidth));
    ramp.SetRows(static_cast<uint16_t>(bandRows / s));
    if (const uint32_t status = ramp.ApplyToPlanes(colour2, green, colour3)) return status;

    const auto columns = static_cast<uint16_t>(innerColumns / s);
    const auto rows = static_cast<uint16_t>(innerRows / s);
    const ptrdiff_t skip = static_cast<ptrdiff_t>(c0 + c2) * planeWidth;
    int16_t* fourth = plane4_ ? plane4_.get() + static_cast<ptrdiff_t>(c0) * planeWidth : nullptr;
    {
        std::unique_lock<std::mutex> lock(render_.ColourLock(), std::defer_lock);
        if (render_.Modes().colour == 4) lock.lock();
        if (const uint32_t status = render_.Colour().ApplyStrip(colour2 + skip, green + skip, colour3 + skip, fourth,
                                                                columns, rows))
            return status;
    }
    render_.NoteConversion();
    if (Stopped(steps)) return stage_status::kRenderStopped;

    SdkOutputWriter writer;
    writer.Setup(render_.WrittenType(), static_cast<float>(render_.Rotation()), clip.totalColumnMargin,
                 clip.totalColumnMargin, render_.PadBytes(), columns, rows, render_.BytesPerSample(),
                 render_.Channels());
    if (const uint32_t status = writer.WriteStrip(colour2 + skip, green + skip, colour3 + skip, fourth, out))
        return status;
    bytes = writer.GetStripPadBytes() +
            static_cast<uint32_t>(rows) * columns * static_cast<uint32_t>(render_.BytesPerSample() * render_.Channels());
    if (Stopped(steps)) return stage_status::kRenderStopped;
    return image_status::kOk;
}
