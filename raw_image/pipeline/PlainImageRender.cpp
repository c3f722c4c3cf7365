#include "raw_image/pipeline/PlainImageRender.h"

#include <algorithm>

#include "raw_image/image/ImageStatus.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/PlainStripWorker.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "raw_image/stages/SdkSensorCorrection.h"
#include "raw_image/stages/StageStatus.h"

namespace {

constexpr int32_t kFirstMatrixLimit = 0x7FFF;

}  // namespace

PlainImageRender::PlainImageRender(SdkImagePipeline& pipeline) : pipeline_(pipeline) {}

uint32_t PlainImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    // A sensor kind outside 0..2 has no calibration stage, so nothing can be rendered.
    if (!pipeline_.mainUnpack_ || !pipeline_.calibration_) return stage_status::kBadMode;
    mosaic_ = p.MosaicData != 0;
    const int32_t type = p.OutputType;
    const int32_t formatType = mosaic_ && (type == 2 || type == 3) ? 4 : type;
    int32_t bytes = 0, channels = 0;
    if (const uint32_t status = pipeline_.GetOutputFormat(formatType, bytes, channels)) return status;
    if (p.SourceImage != nullptr) p.SourceImage->UpdateColorSpace(type, nullptr, nullptr);
    writtenType_ = pipeline_.AdjustOutputType(type);
    if (const uint32_t status = pipeline_.GetOutputFormat(writtenType_, bytesPerSample_, channels_)) return status;
    if (const uint32_t status = pipeline_.ChooseStageModes(formatType, p.MosaicData, modes_, p.SubSample, p.ColorPath))
        return status;
    pipeline_.mainUnpack_->SetMode(modes_.unpack);
    pipeline_.calibration_->SetMode(modes_.unpack);

    subSample_ = p.SubSample;
    rotation_ = pipeline_.RotationDegrees();
    padBytes_ = p.PadBytes;
    window_ = p.OutputWindow;
    if (const uint32_t status = pipeline_.PlanStrips(buffer.size, window_.x, window_.y, window_.width, window_.height,
                                                     plan_, rotation_, padBytes_, writtenType_))
        return status;
    if (const uint32_t status = PrepareColour()) return status;
    tone_.SetExecution(pipeline_.Execution());
    if (mosaic_) {
        if (const uint32_t status = pipeline_.PrepareToneTable(tone_, modes_.tone)) return status;
    }
    SizeStripBuffers();
    if (const uint32_t status = pipeline_.LoadRawData(nullptr, 0, nullptr, 1)) return status;
    if (p.RasterPublish != nullptr) *p.RasterPublish = pipeline_.Raster();
    return image_status::kOk;
}

uint32_t PlainImageRender::PrepareColour()
{
    const PipelineParams& p = pipeline_.Params();
    ColorConvertSettings& c = colour_.Settings();
    c.colorMode = modes_.colour;
    c.leftMargin = c.rightMargin = plan_.columnMargin;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = kFirstMatrixLimit;
    c.colorPlanes = modes_.subSampled;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = p.ColorLimit;
    c.channelTableLength = p.SampleLevels;
    c.outputTable = p.ColorParamA;
    c.outputLevels = static_cast<int32_t>(std::min<uint32_t>(p.ColorParamB, INT32_MAX));
    c.colorRecord = p.ColorRecord;
    colour_.SetExecution(pipeline_.Execution());
    return colour_.Prepare();
}

// The buffers of the largest strip, its margins included: the first, or the only one.
void PlainImageRender::SizeStripBuffers()
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const bool single = plan_.stripCount == 1;
    int32_t rows = plan_.stripRows;
    int32_t columns = plan_.stripColumns;
    if (upright && single) rows = plan_.lastStripRows;
    if (!upright && single) columns = plan_.lastStripColumns;
    const int32_t overlap = static_cast<int16_t>(clip_.overlapRows);
    pipeline_.GetStripBufferSizes(sizes_, columns + 2 * plan_.columnMargin, rows + 2 * (overlap + plan_.rowMargin),
                                  subSample_, 1);
    fourthPlaneBytes_ = writtenType_ == 17 || writtenType_ == 18 ? sizes_.plane3 : 0;
}

void PlainImageRender::RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const int64_t across = upright ? plan_.stripColumns : plan_.stripRows;
    pixelBytes = static_cast<uint32_t>(across / std::max(subSample_, 1) * bytesPerSample_ * channels_);
    padBytes = static_cast<uint32_t>(std::max(padBytes_, 0));
}

std::unique_ptr<StripWorker> PlainImageRender::NewWorker(uint32_t& status)
{
    auto worker = std::make_unique<PlainStripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

void PlainImageRender::End()
{
    if (modes_.colour != 2 && converted_) colour_.ReleaseTransform();
}

uint32_t SdkImagePipeline::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    if (buffer == nullptr) return image_status::kBadArgument;
    PlainImageRender render(*this);
    uint32_t status = render.Begin(*buffer);
    if (status == 0) status = RunStrips(render, *buffer, progress);
    render.End();
    return status;
}
