#include "raw_image/pipeline/JpegImageRender.h"

#include <algorithm>

#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

bool Stopped(StripSteps* steps) { return steps != nullptr && !steps->Step(); }

template <class T>
bool AllocateBytes(std::unique_ptr<T[]>& buffer, uint64_t bytes)
{
    if (bytes > SdkImagePipeline::kLargestBuffer) return false;
    buffer = StageAllocZeroed<T>(static_cast<size_t>((bytes + sizeof(T) - 1) / sizeof(T)));
    return buffer != nullptr;
}

// Renders strips of a JPEG render with buffers of its own.
class JpegStripWorker : public StripWorker {
public:
    explicit JpegStripWorker(const JpegImageRender& render) : render_(render) {}

    SdkStatus Allocate()
    {
        const StripBufferSizes& sizes = render_.Sizes();
        const bool colour = !render_.Layout().alreadyGrey && !render_.Layout().greyFromThree;
        const bool ok = AllocateBytes(raw_, sizes.rawStrip) && AllocateBytes(green_, sizes.plane1) &&
                        (!colour || (AllocateBytes(red_, sizes.plane1) && AllocateBytes(blue_, sizes.plane1)));
        return ok ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
    }

    SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override
    {
        bytes = 0;
        SdkJpegPipeline& pipeline = render_.Pipeline();
        const StripPlan& plan = render_.Plan();
        const SdkRect16& window = render_.Window();
        const SdkJpegPipeline::SampleLayout& layout = render_.Layout();
        RegionClip clip;
        StripRect rect;
        if (const SdkStatus status = pipeline.GetStripSourceRect(index, plan, window.x, window.y, window.width,
                                                                 window.height, rect, render_.Rotation(), clip))
            return status;
        if (const SdkStatus status =
                pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, raw_.get(), layout.bytesPerSample,
                                    layout.bytesPerSample, render_.LeadBytes(), clip))
            return status;
        if (Stopped(steps)) return sdk_status::kStoppedByClient;

        const int32_t s = render_.SubSample();
        int16_t* green = green_.get();
        int16_t* red = red_ ? red_.get() : green;
        int16_t* blue = blue_ ? blue_.get() : green;
        SdkJpegPipeline::UnpackJpegStrip(red, green, blue, raw_.get(), s, rect.width, rect.height, 8,
                                         layout.alreadyGrey, layout.greyFromThree);
        const int32_t columns = rect.width / s;
        const int32_t rows = rect.height / s;
        SdkOutputWriter writer;
        writer.Setup(render_.OutputType(), static_cast<float>(render_.Rotation()), 0, 0, render_.PadBytes(), columns,
                     rows, render_.BytesPerSample(), render_.Channels());
        if (const SdkStatus status = writer.WriteStrip(red, green, blue, nullptr, out)) return status;
        bytes = writer.GetStripPadBytes() + static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns) *
                                                static_cast<uint32_t>(render_.BytesPerSample() * render_.Channels());
        if (Stopped(steps)) return sdk_status::kStoppedByClient;
        return sdk_status::kOk;
    }

private:
    const JpegImageRender& render_;
    std::unique_ptr<uint8_t[]> raw_;
    std::unique_ptr<int16_t[]> red_;
    std::unique_ptr<int16_t[]> green_;
    std::unique_ptr<int16_t[]> blue_;
};

}  // namespace

JpegImageRender::JpegImageRender(SdkJpegPipeline& pipeline, uint32_t leadBytes, int32_t samplesHint)
    : pipeline_(pipeline), leadBytes_(leadBytes), samplesHint_(samplesHint)
{
}

SdkStatus JpegImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    type_ = p.OutputType;
    if (const SdkStatus status = pipeline_.GetOutputFormat(type_, bytesPerSample_, channels_)) return status;
    layout_ = pipeline_.LayoutFor(samplesHint_);
    subSample_ = p.SubSample;
    rotation_ = pipeline_.RenderRotation();
    padBytes_ = p.PadBytes;
    window_ = p.OutputWindow;
    if (const SdkStatus status = pipeline_.PlanStrips(buffer.size, window_.x, window_.y, window_.width, window_.height,
                                                      plan_, rotation_, padBytes_, type_))
        return status;
    plan_.rowMargin = plan_.columnMargin = 0;
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const bool single = plan_.stripCount == 1;
    const int32_t rows = upright && single ? plan_.lastStripRows : plan_.stripRows;
    const int32_t columns = !upright && single ? plan_.lastStripColumns : plan_.stripColumns;
    if (const SdkStatus status =
            pipeline_.GetStripBufferSizes(sizes_, columns, rows, subSample_, layout_.bytesPerSample))
        return status;
    if (const SdkStatus status = pipeline_.LoadRawData(nullptr, 0, nullptr, layout_.bytesPerSample)) return status;
    const SdkStatus decoded = pipeline_.DecodeRaster(0, 1, 1, 0);
    return decoded == 0 || sdk_status::IsJpegWarning(decoded) ? sdk_status::kOk : decoded;
}

void JpegImageRender::RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const int64_t across = upright ? plan_.stripColumns : plan_.stripRows;
    pixelBytes = static_cast<uint32_t>(across / std::max(subSample_, 1) * bytesPerSample_ * channels_);
    padBytes = static_cast<uint32_t>(std::max(padBytes_, 0));
}

std::unique_ptr<StripWorker> JpegImageRender::NewWorker(SdkStatus& status)
{
    auto worker = std::make_unique<JpegStripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

}  // namespace TethrixSdk
