#include "raw_image/pipeline/PlainStripWorker.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/PlainImageRender.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/SdkCfaDecimate.h"
#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "raw_image/stages/SdkSensorCorrection.h"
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

}  // namespace

PlainStripWorker::PlainStripWorker(PlainImageRender& render) : render_(render) {}

PlainStripWorker::~PlainStripWorker() = default;

uint32_t PlainStripWorker::CreateMosaicStage()
{
    const int32_t step = render_.SubSample() / 2;
    if (!StageAllocAllowed()) return image_status::kOutOfMemory;
    if (!render_.Mosaic()) {
        mosaic_.reset(new (std::nothrow) SdkCfaDecimate);
        if (mosaic_) mosaic_->SetStep(static_cast<int16_t>(step));
    } else if (render_.SubSample() > 1) {
        mosaic_.reset(new (std::nothrow) SdkCfaQuadSplit);
        if (mosaic_) mosaic_->SetStep(static_cast<int16_t>(step));
    } else {
        mosaic_.reset(new (std::nothrow) SdkCfaInterpolateA);
        if (mosaic_) mosaic_->SetOutputMode(render_.Modes().interpolation);
    }
    if (!mosaic_) return image_status::kOutOfMemory;
    mosaic_->SetExecution(render_.Pipeline().Execution());
    return image_status::kOk;
}

uint32_t PlainStripWorker::Allocate()
{
    const SdkImagePipeline& pipeline = render_.Pipeline();
    if (const uint32_t status = CreateMosaicStage()) return status;
    const StripBufferSizes& sizes = render_.Sizes();
    const bool ok = AllocateBytes(raw_, sizes.rawStrip) && AllocateBytes(wide_, sizes.wideStrip) &&
                    AllocateBytes(plane1_, sizes.plane1) && AllocateBytes(plane2_, sizes.plane2) &&
                    AllocateBytes(plane3_, sizes.plane3) &&
                    (render_.FourthPlaneBytes() == 0 || AllocateBytes(plane4_, render_.FourthPlaneBytes()));
    if (!ok) return image_status::kOutOfMemory;
    if (render_.FourthPlaneBytes() == 0) plane4_.reset();
    unpack_ = *pipeline.MainUnpackStage();
    calibration_ = pipeline.CalibrationStage()->Clone();
    return calibration_ ? image_status::kOk : image_status::kOutOfMemory;
}

void PlainStripWorker::SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const
{
    const int32_t s = render_.SubSample();
    for (int32_t i = 0; i < rows; ++i) {
        const int16_t* row = band + static_cast<ptrdiff_t>(i / 2 * 2 * s + i % 2) * bandWidth;
        int16_t* out = plane1_.get() + static_cast<ptrdiff_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j)
            out[j] = row[j / 2 * 2 * s + j % 2];
    }
}

uint32_t PlainStripWorker::Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    bytes = 0;
    SdkImagePipeline& pipeline = render_.Pipeline();
    const PipelineParams& p = pipeline.Params();
    const StripPlan& plan = render_.Plan();
    const SdkRect16& window = render_.Window();
    const int32_t s = render_.SubSample();
    StripRect rect;
    if (const uint32_t status = pipeline.GetStripSourceRect(index, plan, window.x, window.y, window.width,
                                                            window.height, rect, render_.Rotation(), render_.Clip()))
        return status;
    const int32_t width = rect.width;
    const int32_t outColumns = rect.width - 2 * plan.columnMargin;
    const int32_t outRows = rect.height - 2 * plan.rowMargin;

    RegionClip clip = render_.Clip();
    pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, raw_.get(), 1, 1, p.RasterLeadBytes, clip);
    if (Stopped(steps)) return stage_status::kRenderStopped;

    unpack_.SetRowLength(width);
    if (const uint32_t status = unpack_.Unpack(raw_.get(), wide_.get(), rect.y, rect.height)) return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;

    calibration_->SetRowLength(width);
    if (const uint32_t status = calibration_->Correct(rect.x, rect.y, wide_.get(), wide_.get(), rect.height))
        return status;
    if (Stopped(steps)) return stage_status::kRenderStopped;

    int16_t* band = wide_.get() + static_cast<ptrdiff_t>(plan.rowMargin) * width;
    const int16_t* above = plan.rowMargin >= 3 ? band - 3 * static_cast<ptrdiff_t>(width) : band;
    const int16_t* below = band + static_cast<ptrdiff_t>(outRows) * width;
    const int32_t passThrough = render_.Modes().passThrough;
    mosaic_->SetBuffers(above, band, below, plane1_.get(), plane2_.get(), plane3_.get(), static_cast<int16_t>(outRows),
                        static_cast<int16_t>(width), passThrough);
    int16_t *green = nullptr, *colour2 = nullptr, *colour3 = nullptr;
    if (const uint32_t status = mosaic_->Process(green, colour2, colour3)) return status;
    if (passThrough != 0 && s > 1) {
        SampleMosaicCells(band, width, outRows / s, outColumns / s);
        green = colour2 = colour3 = plane1_.get();
    }
    if (Stopped(steps)) return stage_status::kRenderStopped;

    if (render_.Mosaic()) {
        SdkLut tone = render_.Tone();
        tone.SetWidth(static_cast<uint16_t>(width / s));
        tone.SetRows(static_cast<uint16_t>(outRows / s));
        if (const uint32_t status = tone.ApplyToPlanes(colour2, green, colour3)) return status;
    }

    const auto stripColumns = static_cast<uint16_t>(outColumns / s);
    const auto stripRows = static_cast<uint16_t>(outRows / s);
    const SdkColorConvertStage& colour = render_.Colour();
    {
        std::unique_lock<std::mutex> lock(render_.ColourLock(), std::defer_lock);
        if (render_.Modes().colour == 4) lock.lock();
        if (const uint32_t status = colour.ApplyStrip(colour2, green, colour3, plane4_.get(), stripColumns, stripRows))
            return status;
    }
    render_.NoteConversion();
    if (Stopped(steps)) return stage_status::kRenderStopped;

    SdkOutputWriter writer;
    writer.Setup(render_.WrittenType(), static_cast<float>(render_.Rotation()), plan.columnMargin, plan.columnMargin,
                 render_.PadBytes(), stripColumns, stripRows, render_.BytesPerSample(), render_.Channels());
    if (const uint32_t status = writer.WriteStrip(colour2, green, colour3, plane4_.get(), out)) return status;
    bytes = writer.GetStripPadBytes() + static_cast<uint32_t>(stripRows) * stripColumns *
                                            static_cast<uint32_t>(render_.BytesPerSample() * render_.Channels());
    if (Stopped(steps)) return stage_status::kRenderStopped;
    return image_status::kOk;
}
