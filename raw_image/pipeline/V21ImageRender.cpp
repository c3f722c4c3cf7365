#include "raw_image/pipeline/V21ImageRender.h"

#include <algorithm>

#include "raw_image/image/ImageColourRecord.h"
#include "raw_image/image/ImageStatus.h"
#include "raw_image/image/ImageUtilities.h"
#include "raw_image/pipeline/V21StripWorker.h"
#include "raw_image/stages/StageStatus.h"

namespace {

constexpr int32_t kSharpenOverlapRows = 2;

bool ProfileRecord(const ImageColourRecord* record)
{
    return record != nullptr && record->front.mode != 0 && record->front.mode != 1;
}

}  // namespace

V21ImageRender::V21ImageRender(SdkPipelineV21& pipeline) : pipeline_(pipeline) {}

uint32_t V21ImageRender::Begin(const SdkImageBuffer& buffer)
{
    const PipelineParams& p = pipeline_.Params();
    clip_ = RegionClip{};
    linearise_ = pipeline_.Linearise();
    scale_ = pipeline_.RenderScale();
    HighestBitIndex(scale_, shift_);

    mosaic_ = p.MosaicData != 0;
    const int32_t type = p.OutputType;
    const int32_t formatType = mosaic_ && (type == 2 || type == 3) ? 4 : type;
    int32_t bytes = 0, channels = 0;
    if (const uint32_t status = pipeline_.GetOutputFormat(formatType, bytes, channels)) return status;
    writtenType_ = pipeline_.AdjustOutputType(type);
    if (const uint32_t status = pipeline_.GetOutputFormat(writtenType_, bytesPerSample_, channels_)) return status;
    if (const uint32_t status = pipeline_.ChooseDevelopModes(formatType, p.MosaicData, 2, p.DevelopOption, modes_))
        return status;

    subSample_ = std::max<int32_t>(p.SubSample, 1);
    rotation_ = pipeline_.RotationInDegrees();
    padBytes_ = p.PadBytes;
    window_ = p.OutputWindow;
    if (const uint32_t status = ChooseMosaicStage()) return status;
    if (const uint32_t status = pipeline_.PlanStrips(buffer.size, window_.x, window_.y, window_.width, window_.height,
                                                     plan_, rotation_, padBytes_, writtenType_))
        return status;

    const int32_t levels = static_cast<int32_t>(std::min<uint32_t>(p.SampleLevels, 0x10000));
    const auto maximum = static_cast<uint16_t>(std::clamp(levels - 1, 0, 0xFFFF));
    balance_.SetExecution(pipeline_.Execution());
    balance_.SetMode(modes_.balance);
    if (const uint32_t status = pipeline_.PrepareBalanceTables(balance_, p.WhiteBalance, SdkPipelineV21::kTableEntries,
                                                               maximum, linearise_))
        return status;
    // The balance stage indexes the calibrated range, never past its tables.
    balance_.SetLength(std::clamp(pipeline_.CalibratedMaximum() + 1, 1, SdkPipelineV21::kTableEntries));

    if (const uint32_t status = PrepareColour()) return status;
    PrepareSharpening();

    ramp_.SetExecution(pipeline_.Execution());
    const bool wide = !ProfileRecord(p.ColorRecord) || modes_.ramp == 1;
    if (const uint32_t status = pipeline_.PrepareOutputRamp(ramp_, modes_.ramp, wide ? 0xFFFF : 0xFFF)) return status;

    SizeStripBuffers();
    if (const uint32_t status = pipeline_.LoadRawData(nullptr, 0, nullptr, p.StoredSampleBytes)) return status;
    const uint32_t decoded = p.RasterFormat == 2 ? pipeline_.DecodeRaster(0, 0, 0, 0) : pipeline_.DecodeRaster(0, 1, 1, 0);
    if (decoded != 0) return decoded;
    if (p.RasterPublish != nullptr) *p.RasterPublish = pipeline_.Raster() + p.RasterLeadBytes;
    return image_status::kOk;
}

// Interpolation at full size (B with a flat threshold), a quad split or decimation when sub-sampling
// or without a mosaic. Only an interpolated render sharpens, and then every strip reads two more
// rows on each side.
uint32_t V21ImageRender::ChooseMosaicStage()
{
    const PipelineParams& p = pipeline_.Params();
    if (subSample_ > 1)
        mosaicStage_ = mosaic_ ? V21MosaicStage::QuadSplit : V21MosaicStage::Decimate;
    else if (!mosaic_)
        mosaicStage_ = V21MosaicStage::Decimate;
    else
        mosaicStage_ = p.MosaicFlatThreshold != 0 ? V21MosaicStage::InterpolateB : V21MosaicStage::InterpolateA;
    // Raw output passes the mosaic through the interpolator unchanged: it is not sharpened, which
    // would run a colour filter over the mosaic (and add the detail once per aliased plane).
    const bool interpolated =
        (mosaicStage_ == V21MosaicStage::InterpolateA || mosaicStage_ == V21MosaicStage::InterpolateB) &&
        modes_.passThrough == 0;
    const bool sharpen = interpolated && p.SharpenAmount != 0 && p.RenderWord != 0;
    sharpening_.mode = sharpen ? 0 : 1;
    clip_.overlapRows = sharpen ? kSharpenOverlapRows : 0;
    return image_status::kOk;
}

uint32_t V21ImageRender::PrepareColour()
{
    const PipelineParams& p = pipeline_.Params();
    ColorConvertSettings& c = colour_.Settings();
    c.colorMode = modes_.colour;
    c.leftMargin = c.rightMargin = plan_.columnMargin;
    c.matrixBlockA = p.ColorBlockA;
    c.matrixBlockB = p.ColorBlockB;
    c.firstMatrixLimit = static_cast<int32_t>(std::min<uint32_t>(p.SampleLevels, 0x10000)) - 1;
    c.colorPlanes = modes_.colourFlag;
    c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = p.ColorLimit;
    c.channelTableLength = p.SampleLevels;
    c.outputTable = p.ColorParamA;
    c.outputLevels = static_cast<int32_t>(std::min<uint32_t>(p.ColorParamB, INT32_MAX));
    c.colorRecord = p.ColorRecord;
    colour_.SetExecution(pipeline_.Execution());
    return colour_.Prepare();
}

void V21ImageRender::PrepareSharpening()
{
    const PipelineParams& p = pipeline_.Params();
    sharpening_.preset = p.SharpenPreset;
    sharpening_.divisor = p.SharpenAmount;
    sharpening_.coringGain = p.SharpenParam2;
    sharpening_.coringStart = p.SharpenParam3;
    sharpening_.coringKnee = p.SharpenParam4;
    sharpening_.coringLimit = p.SharpenParam5;
    sharpening_.coringEnd = p.SharpenParam6;
}

// The buffers of the largest strip with its margins, never larger than the window needs.
void V21ImageRender::SizeStripBuffers()
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const bool single = plan_.stripCount == 1;
    int32_t rows = plan_.stripRows;
    int32_t columns = plan_.stripColumns;
    if (upright && single) rows = plan_.lastStripRows;
    if (!upright && single) columns = plan_.lastStripColumns;
    const int32_t overlap = static_cast<int16_t>(clip_.overlapRows);
    pipeline_.GetStripBufferSizes(sizes_, columns + 2 * plan_.columnMargin, rows + 2 * (overlap + plan_.rowMargin),
                                  subSample_, 2);
    fourthPlaneBytes_ = writtenType_ == 17 || writtenType_ == 18 ? sizes_.plane3 : 0;
}

void V21ImageRender::RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
{
    const bool upright = rotation_ == 0 || rotation_ == 180;
    const int64_t across = upright ? plan_.stripColumns : plan_.stripRows;
    pixelBytes = static_cast<uint32_t>(across / std::max(subSample_, 1) * bytesPerSample_ * channels_);
    padBytes = static_cast<uint32_t>(std::max(padBytes_, 0));
}

std::unique_ptr<StripWorker> V21ImageRender::NewWorker(uint32_t& status)
{
    auto worker = std::make_unique<V21StripWorker>(*this);
    status = worker->Allocate();
    if (status != 0) return nullptr;
    return worker;
}

void V21ImageRender::End()
{
    if (modes_.colour != 2 && converted_) colour_.ReleaseTransform();
}
