#include "raw_image/pipeline/PlainImageRender.h"

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/PlainStripWorker.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/SdkSensorCorrection.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kFirstMatrixLimit = 0x7FFF;

}  // namespace

PlainImageRender::PlainImageRender(SdkImagePipeline& pipeline) : RawImageRender(pipeline), pipeline_(pipeline) {}

SdkStatus PlainImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    // A sensor kind outside 0..2 has no calibration stage, so nothing can be rendered.
    if (!pipeline_.mainUnpack_ || !pipeline_.calibration_) return sdk_status::kBadMode;
    const int32_t type = p.OutputType;
    int32_t formatType = type;
    if (const SdkStatus status = CheckWorkingFormat(type, formatType)) return status;
    if (p.SourceImage != nullptr) {
        if (const SdkStatus status = p.SourceImage->UpdateColorSpace(type, nullptr, nullptr)) return status;
    }
    if (const SdkStatus status = TakeWrittenFormat(pipeline_.AdjustOutputType(type))) return status;
    if (const SdkStatus status = pipeline_.ChooseStageModes(formatType, p.MosaicData, modes_, p.SubSample, p.ColorPath))
        return status;
    if (const SdkStatus status = SdkImagePipeline::FirstFailure(
            {pipeline_.mainUnpack_->SetMode(modes_.unpack), pipeline_.calibration_->SetMode(modes_.unpack)}))
        return status;

    TakeWindow(p.SubSample, pipeline_.RotationDegrees());
    if (const SdkStatus status = PlanStrips(buffer)) return status;
    if (const SdkStatus status = PrepareColour()) return status;
    tone_.SetExecution(pipeline_.Execution());
    if (Mosaic()) {
        if (const SdkStatus status = pipeline_.PrepareToneTable(tone_, modes_.tone)) return status;
    }
    if (const SdkStatus status = SizeStripBuffers(1)) return status;
    if (const SdkStatus status = pipeline_.LoadRawData(nullptr, 0, nullptr, 1)) return status;
    if (p.RasterPublish != nullptr) *p.RasterPublish = pipeline_.RasterData();
    return sdk_status::kOk;
}

SdkStatus PlainImageRender::PrepareColour()
{
    ColorConvertSettings& c = ColourSettings(modes_.colour, modes_.subSampled, Plan().columnMargin, kFirstMatrixLimit);
    TakeChannelTables(c);
    return PrepareColourStage();
}

std::unique_ptr<StripWorker> PlainImageRender::NewWorker(SdkStatus& status)
{
    auto worker = std::make_unique<PlainStripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

SdkStatus SdkImagePipeline::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    if (buffer == nullptr) return sdk_status::kInvalid;
    PlainImageRender render(*this);
    SdkStatus status = render.Begin(*buffer);
    if (status == 0) status = RunStrips(render, *buffer, progress);
    render.End();
    return status;
}

}  // namespace TethrixSdk
