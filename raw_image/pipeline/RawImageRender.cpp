#include "raw_image/pipeline/RawImageRender.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "platform/WorkerPool.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// Samples of a band's buffers when the execution names no other size: small enough that a band's
// buffers stay well under the memory a whole image would take, large enough that the rows read
// twice at band edges cost little.
constexpr uint32_t kDefaultBandSamples = 1536u * 1024u;
// The bands of a render are in flight once per pool thread. Up to this many threads each band has
// the whole band size; more threads share the room of this many bands, as long as a band keeps
// enough output rows that the rows its neighbours read again cost little.
constexpr uint64_t kThreadsWithWholeBands = 3;
constexpr int64_t kSmallestSharedBandRows = 128;
// Bands start and end on multiples of this many rows, keeping 2 x 2 cells whole.
constexpr int32_t kBandAlignment = 4;

// The execution's band size, else TETHRIX_RENDER_BAND_SAMPLES when it holds a whole number above
// 0, else the default.
uint32_t NamedBandSamples(const StageExecution& execution)
{
    if (execution.bandSamples != 0) return execution.bandSamples;
    const char* text = std::getenv("TETHRIX_RENDER_BAND_SAMPLES");
    if (text != nullptr) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        if (end != text && *end == '\0' && value > 0 && value <= UINT32_MAX) return static_cast<uint32_t>(value);
    }
    return kDefaultBandSamples;
}

// Output rows of a band `samples` large of strips `columns` wide whose bands read `halo` rows
// beyond their own.
int64_t OutputRowsOfBand(uint64_t samples, int32_t columns, int32_t halo)
{
    const auto windowRows = static_cast<int64_t>(samples / static_cast<uint64_t>(columns));
    int64_t band = std::max<int64_t>(windowRows - 2 * halo - 2 * kBandAlignment, kBandAlignment);
    return band - band % kBandAlignment;
}

// Output rows of a band for the pool's threads.
int64_t BandOutputRows(const StageExecution& execution, int32_t columns, int32_t halo)
{
    const uint64_t named = NamedBandSamples(execution);
    const int64_t whole = OutputRowsOfBand(named, columns, halo);
    const uint64_t threads = std::max<uint64_t>(PoolOf(execution).Size(), 1);
    if (threads <= kThreadsWithWholeBands) return whole;
    const int64_t shared = OutputRowsOfBand(named * kThreadsWithWholeBands / threads, columns, halo);
    return std::min(whole, std::max(shared, kSmallestSharedBandRows));
}

}  // namespace

RawImageRender::RawImageRender(SdkImagePipeline& pipeline) : pipeline_(pipeline) {}

SdkStatus RawImageRender::CheckWorkingFormat(int32_t type, int32_t& formatType)
{
    mosaic_ = pipeline_.Params().MosaicData != 0;
    formatType = output_type::DevelopedAs(type, mosaic_);
    int32_t bytes = 0, channels = 0;
    return pipeline_.GetOutputFormat(formatType, bytes, channels);
}

SdkStatus RawImageRender::TakeWrittenFormat(int32_t writtenType)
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

SdkStatus RawImageRender::PlanStrips(const SdkImageBuffer& buffer)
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

SdkStatus RawImageRender::SizeStripBuffers(int32_t sampleBytes)
{
    const StripPlan largest = LargestStrip();
    const int32_t overlap = static_cast<int16_t>(clip_.overlapRows);
    if (const SdkStatus status =
            pipeline_.GetStripBufferSizes(sizes_, largest.stripColumns + 2 * plan_.columnMargin,
                                          largest.stripRows + 2 * (overlap + plan_.rowMargin), subSample_, sampleBytes))
        return status;
    SizeFourthPlane();
    return sdk_status::kOk;
}

int32_t RawImageRender::SeamAlignment() const { return std::lcm(kBandAlignment, 2 * subSample_); }

void RawImageRender::StripSpan(int32_t index, int32_t& first, int32_t& end) const
{
    const bool reversed = rotation_ == 180 || rotation_ == 270;
    const int32_t k = reversed ? plan_.stripCount - 1 - index : index;
    const int32_t size = Upright() ? plan_.stripRows : plan_.stripColumns;
    const int32_t last = Upright() ? plan_.lastStripRows : plan_.lastStripColumns;
    first = k * size;
    end = first + (k == plan_.stripCount - 1 ? last : size);
}

SdkStatus RawImageRender::PlanParts(int32_t outputTop, int32_t outputLeft, int32_t mosaicTop, int32_t rowReach,
                                    int32_t columnReach, int32_t sampleBytes, bool cutIntoBands, bool wholeOnce)
{
    wholeOnce_ = wholeOnce && plan_.stripCount > 1;
    // The window as one strip.
    StripPlan one = plan_;
    if (Upright())
        one.stripRows = one.lastStripRows = (plan_.stripCount - 1) * plan_.stripRows + plan_.lastStripRows;
    else
        one.stripColumns = one.lastStripColumns = (plan_.stripCount - 1) * plan_.stripColumns + plan_.lastStripColumns;
    one.stripCount = 1;
    if (const SdkStatus status = pipeline_.GetStripSourceRect(0, one, window_.x, window_.y, window_.width,
                                                              window_.height, whole_, rotation_, clip_))
        return status;
    // A part never starts inside the mosaic stage's edge rows.
    seamRows_ = std::max(rowReach, StripWindow::kMosaicEdge);
    seamColumns_ = columnReach;

    // The largest part: a strip with what it reads past its cut edges, within the window.
    const int32_t alignment = SeamAlignment();
    const StripPlan largest = LargestStrip();
    int32_t rows = whole_.height, columns = whole_.width;
    if (wholeOnce) {
        if (const SdkStatus status = pipeline_.GetStripBufferSizes(sizes_, columns, rows, subSample_, sampleBytes))
            return status;
        SizeFourthPlane();
        bandRows_ = 0;
        return sdk_status::kOk;
    }
    // A part ends at the rectangle's end when it comes within two mosaic edges of it.
    if (Upright())
        rows = std::min(rows, largest.stripRows + 2 * (std::max(outputTop, seamRows_) + alignment + kBandAlignment));
    else
        columns = std::min(columns, largest.stripColumns + 2 * (std::max(outputLeft, seamColumns_) + alignment));
    if (const SdkStatus status = pipeline_.GetStripBufferSizes(sizes_, columns, rows, subSample_, sampleBytes))
        return status;
    SizeFourthPlane();

    bandRows_ = 0;
    // Sampled-down planes and mosaic rows of odd phase keep the strip whole.
    if (!cutIntoBands || subSample_ != 1 || mosaicTop % 2 != 0 || outputTop < mosaicTop) return sdk_status::kOk;
    const int64_t outputRows = Upright() ? largest.stripRows : whole_.height - 2 * outputTop;
    if (columns <= 0 || outputRows <= 0) return sdk_status::kOk;
    const int32_t halo = seamRows_;
    const int64_t band = BandOutputRows(pipeline_.Execution(), columns, halo);
    // A strip no taller than about two bands renders whole.
    if (outputRows <= 2 * band) return sdk_status::kOk;
    bandRows_ = static_cast<int32_t>(band);
    // The first and last bands read the strip's own margins, however far those are.
    const int64_t bufferRows = band + 2 * std::max(halo, outputTop) + 4 * kBandAlignment;
    if (const SdkStatus status =
            pipeline_.GetStripBufferSizes(sizes_, columns, static_cast<int32_t>(bufferRows), subSample_, sampleBytes))
        return status;
    SizeFourthPlane();
    return sdk_status::kOk;
}

StripBufferCache* RawImageRender::BufferCache() const { return &pipeline_.BufferCache(); }

const StageExecution& RawImageRender::Execution() const { return pipeline_.Execution(); }

void RawImageRender::SizeFourthPlane() { fourthPlaneBytes_ = output_type::IsQuad(writtenType_) ? sizes_.plane3 : 0; }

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
    return c;
}

void RawImageRender::TakeChannelTables(ColorConvertSettings& settings) const
{
    const PipelineParams& p = pipeline_.Params();
    settings.channelTables[0] = settings.channelTables[1] = settings.channelTables[2] = p.ColorLimit;
    settings.colorRecord = p.ColorRecord;
}

SdkStatus RawImageRender::PrepareColourStage()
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
    if (colour_.Settings().colorMode != 2 && converted_)
        sdk_status::Ignore(colour_.ReleaseTransform(), "the pixels are written by then");
}

}  // namespace TethrixSdk
