#include "raw_image/pipeline/RawImageRender.h"

#include <algorithm>

#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/SdkSharpenFilter.h"

RawImageRender::RawImageRender(SdkImagePipeline& pipeline) : pipeline_(pipeline) {}

uint32_t RawImageRender::CheckWorkingFormat(int32_t type, int32_t& formatType)
{
    mosaic_ = pipeline_.Params().MosaicData != 0;
    formatType = mosaic_ && (type == 2 || type == 3) ? 4 : type;
    int32_t bytes = 0, channels = 0;
    return pipeline_.GetOutputFormat(formatType, bytes, channels);
}

uint32_t RawImageRender::TakeWrittenFormat(int32_t writtenType)
{
    writtenType_ = writtenType;
    return pipeline_.GetOutputFormat(writtenType_, bytesPerSample_, channels_);
}

void RawImageRender::TakeWindow(int32_t subSample, int32_t rotation)
{
    const PipelineParams& p = pipeline_.Params();
    subSample_ = subSample;
    rotation_ = rotation;
    padBytes_ = p.PadBytes;
    window_ = p.OutputWindow;
}

uint32_t RawImageRender::PlanStrips(const SdkImageBuffer& buffer)
{
    return pipeline_.PlanStrips(buffer.size, window_.x, window_.y, window_.width, window_.height, plan_, rotation_,
                                padBytes_, writtenType_);
}

StripPlan RawImageRender::LargestStrip() const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    StripPlan largest = plan_;
    if (upright && plan_.stripCount == 1) largest.stripRows = plan_.lastStripRows;
    if (!upright && plan_.stripCount == 1) largest.stripColumns = plan_.lastStripColumns;
    return largest;
}

void RawImageRender::SizeStripBuffers(int32_t sampleBytes)
{
    const StripPlan largest = LargestStrip();
    const int32_t overlap = static_cast<int16_t>(clip_.overlapRows);
    pipeline_.GetStripBufferSizes(sizes_, largest.stripColumns + 2 * plan_.columnMargin,
                                  largest.stripRows + 2 * (overlap + plan_.rowMargin), subSample_, sampleBytes);
    SizeFourthPlane();
}

void RawImageRender::SizeFourthPlane()
{
    fourthPlaneBytes_ = writtenType_ == 17 || writtenType_ == 18 ? sizes_.plane3 : 0;
}

ColorConvertSettings& RawImageRender::ColourSettings(int32_t mode, int32_t planes, int32_t margin,
                                                     int32_t firstMatrixLimit)
{
    const PipelineParams& p = pipeline_.Params();
    ColorConvertSettings& c = colour_.Settings();
    c.colorMode = mode;
    c.leftMargin = c.rightMargin = margin;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = firstMatrixLimit;
    c.colorPlanes = planes;
    c.outputTable = p.ColorParamA;
    c.outputLevels = static_cast<int32_t>(std::min<uint32_t>(p.ColorParamB, INT32_MAX));
    return c;
}

void RawImageRender::TakeChannelTables(ColorConvertSettings& settings) const
{
    const PipelineParams& p = pipeline_.Params();
    settings.channelTables[0] = settings.channelTables[1] = settings.channelTables[2] = p.ColorLimit;
    settings.channelTableLength = p.SampleLevels;
    settings.colorRecord = p.ColorRecord;
}

uint32_t RawImageRender::PrepareColourStage()
{
    colour_.SetExecution(pipeline_.Execution());
    return colour_.Prepare();
}

void RawImageRender::ReadSharpening(const PipelineParams& p, SharpenSettings& sharpening)
{
    sharpening.preset = p.SharpenPreset;
    sharpening.divisor = p.SharpenAmount;
    sharpening.coringGain = p.SharpenParam2;
    sharpening.coringStart = p.SharpenParam3;
    sharpening.coringKnee = p.SharpenParam4;
    sharpening.coringLimit = p.SharpenParam5;
    sharpening.coringEnd = p.SharpenParam6;
}

void RawImageRender::RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const int64_t across = upright ? plan_.stripColumns : plan_.stripRows;
    pixelBytes = static_cast<uint32_t>(across / std::max(subSample_, 1) * bytesPerSample_ * channels_);
    padBytes = static_cast<uint32_t>(std::max(padBytes_, 0));
}

void RawImageRender::End()
{
    if (colour_.Settings().colorMode != 2 && converted_) colour_.ReleaseTransform();
}
