#include "imaging/StripRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/OrxErrp.h"
#include "foundation/PixelArray.h"
#include "imaging/Image.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/ReportRenderProgress.h"
#include "imaging/SharpenModuleProcs.h"
#include "platform/DebugOutput.h"

namespace PictavelCore {

namespace {

constexpr int64_t kBytesPerPixel = 6;  // 16-bit RGB
constexpr int32_t kStoppedByModule = 735;
constexpr int32_t kCancelled = 1711;

[[noreturn]] void Fail(int32_t code, int32_t line) { ThrowOrxError(StripRender::kOrigin, code, "Image", line); }

// What the sharpening module hears from the render's progress: 1 goes on, 2041 stops.
int32_t SharpenProgress(int32_t percent, void* context) {
    auto* accumulator = static_cast<ProgressAccumulator*>(context);
    if (!accumulator) return 1;
    return accumulator->Progress(std::clamp(percent, 0, 100)) ? 1 : QLNX_SHARPEN_PROGRESS_STOP;
}

// Interleaved 16-bit RGB over a block, one row after the other.
PlaneLayout InterleavedLayout(BlockOMemory& block, const SharpenRect& rect) {
    PlaneLayout layout;
    layout.kind = PlaneLayout::kThreePlanes;
    layout.bitsPerSample = 16;
    layout.columnStep = static_cast<int32_t>(kBytesPerPixel);
    layout.rowStep = static_cast<int32_t>(SharpenRectWidth(&rect) * kBytesPerPixel);
    layout.rows = static_cast<int32_t>(SharpenRectHeight(&rect));
    layout.columns = static_cast<int32_t>(SharpenRectWidth(&rect));
    auto* base = static_cast<uint8_t*>(block.GetData());
    for (int k = 0; k < 3; ++k) layout.plane[k] = base + 2 * k;
    return layout;
}

int64_t BytesOf(const SharpenRect& rect) { return SharpenRectWidth(&rect) * SharpenRectHeight(&rect) * kBytesPerPixel; }

// The image rectangle in module form with its far edges divided by the subsample factor.
SharpenRect Subsampled(const PTRect& image, int32_t subsample) {
    SharpenRect rect = ToSharpenRect(image);
    rect.bottom = static_cast<int32_t>(int64_t(rect.bottom) / subsample);
    rect.right = static_cast<int32_t>(int64_t(rect.right) / subsample);
    return rect;
}

bool IsSideways(int32_t rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

StripRender::StripRender(Image& image, const ImageProcessParam& param, PixelArray* destination, bool useCrop,
                         ProgressCB* progress, int32_t level)
    : image_(image),
      requested_(param),
      destination_(destination),
      useCrop_(useCrop),
      progress_(progress),
      level_(level) {}

StripRender::~StripRender() { ReleaseFilter(); }

bool StripRender::QuarterTurn(float degrees, int32_t& turn) {
    if (!std::isfinite(degrees) || std::fabs(degrees) >= 1e9f) return false;
    int64_t whole = static_cast<int64_t>(degrees) % 360;
    if (whole < 0) whole += 360;
    if (whole % 90 != 0) return false;
    turn = static_cast<int32_t>(whole);
    return true;
}

void StripRender::Run() {
    try {
        RunSteps();
    } catch (...) {
        ReleaseFilter();
        AfterRenderFollowingFailure();
        throw;
    }
    ReleaseFilter();
    image_.AfterRender();
}

void StripRender::RunSteps() {
    if (!destination_) Fail(1727, 2186);
    CheckLevelAndRotation();
    OpenImage();
    if (progress_ && !progress_->Progress(0)) Fail(kCancelled, 2200);
    PrepareParameters();
    ChooseRectangles();
    CheckSizes();
    DescribeDestination();
    PlanStrips();
    PinBlocks();
    ChooseTransforms();
    if (progress_) accumulator_.emplace(static_cast<int32_t>(split_.count * (sharpen_ ? 4 : 2)), progress_);
    for (uint32_t i = 0; i < split_.count; ++i) RenderStrip(i);
}

// Only the three levels have rectangles, and strips run along the four quarter turns only.
void StripRender::CheckLevelAndRotation() {
    if (level_ < 0 || level_ > 2) Fail(1401, 2190);
    if (!QuarterTurn(requested_.rotation, rotation_)) Fail(1401, 2191);
}

// An image that cannot be opened has nothing to render: the caller hears why.
void StripRender::OpenImage() {
    const int32_t status = image_.EnsureOpen();
    if (status != 0) Fail(status, 2196);
}

void StripRender::PrepareParameters() {
    param_ = requested_;
    if (param_.lightingUsed >= 0 && param_.lightingUsed <= 3) param_.lightingChoice = param_.lightingUsed;
    outputType_ = destination_->GetPixelType() == PixelArray::kBGR ? PixelArray::kRGB : destination_->GetPixelType();
    if (param_.colorMode == 1 && !image_.IsColor()) {
        destination_->SetPixelType(PixelArray::kGray);
        outputType_ = PixelArray::kGray;
    }
    sharpen_ = level_ == 0 && param_.sharpenA != 0 && param_.sharpenB != 0 &&
               SharpenModuleProcs::LibraryContext() != nullptr && param_.colorMode != 1;
}

void StripRender::ChooseRectangles() {
    switch (level_) {
        case 0:
            if (image_.subsample_ <= 0) Fail(1401, 2205);
            full_ = Subsampled(image_.GetImageRect(), image_.subsample_);
            source_ = useCrop_ ? ToSharpenRect(param_.crop) : full_;
            break;
        case 1:
            source_ = full_ = ToSharpenRect(image_.reducedRect_);
            break;
        default:
            source_ = full_ = ToSharpenRect(image_.GetThumbnailRect());
            break;
    }
    const PTRect rect = destination_->GetRect();
    width_ = rect.Width();
    height_ = rect.Height();
}

// The image fills strips of the source and the destination receives them turned: the two
// sizes must agree, or the strip memory would be filled past its end or read where nothing
// was written.
void StripRender::CheckSizes() const {
    if (width_ < 1 || height_ < 1) Fail(1401, 2210);
    if (width_ * kBytesPerPixel > std::numeric_limits<int32_t>::max() ||
        height_ > std::numeric_limits<int32_t>::max()) {
        Fail(1401, 2211);
    }
    const int64_t sourceWidth = SharpenRectWidth(&source_);
    const int64_t sourceHeight = SharpenRectHeight(&source_);
    const bool sideways = IsSideways(rotation_);
    if ((sideways ? sourceHeight : sourceWidth) != width_ || (sideways ? sourceWidth : sourceHeight) != height_) {
        Fail(1401, 2212);
    }
}

void StripRender::DescribeDestination() {
    image_.LayoutFromPixelArray(*destination_, destinationLayout_);
    const int32_t channels = destinationLayout_.Channels();
    bool described = channels > 0;
    for (int k = 0; k < channels; ++k) described = described && destinationLayout_.plane[k] != nullptr;
    if (!described) Fail(1727, 2215);
}

void StripRender::PlanStrips() {
    const auto height = static_cast<uint32_t>(height_);
    uint32_t rows = height;
    if (level_ == 1) {
        rows = std::min<uint32_t>(height, kLevelOneRows);
    } else if (level_ == 0) {
        const int64_t budgetRows = kStripBudget / (width_ * kBytesPerPixel);
        const int64_t imageRows = image_.GetRotatedImageRect().Height();
        int64_t limit = sharpen_ ? std::min(imageRows, budgetRows) / 3 : std::min(imageRows / 2, budgetRows);
        limit = std::max<int64_t>(limit & ~int64_t(1), 2);
        image_.stripRows_ = static_cast<int32_t>(limit);
        rows = static_cast<uint32_t>(std::min<int64_t>(height, limit));
    }
    if (rows < kMinimumSharpenRows) sharpen_ = false;
    if (level_ == 0) {
        split_ = SplitIntoStrips(height, static_cast<uint32_t>(image_.stripRows_));
        return;
    }
    split_.rows = rows;
    split_.full = height / rows;
    split_.lastRows = height % rows;
    split_.count = split_.full + (split_.lastRows != 0 ? 1 : 0);
}

void StripRender::PinBlocks() {
    inputLock_.emplace(&input_);
    outputLock_.emplace(&output_);
    workLock_.emplace(&work_);
}

void StripRender::ChooseTransforms() {
    const int32_t format = destination_->GetBytesPerSample() == 2 ? kColorSample16 : kColorSample8;
    if (sharpen_) {
        first_ = image_.GetRenderTransform(param_, kColorSample16, 2);
        second_ = image_.GetRenderTransform(param_, format, 3);
        return;
    }
    int32_t firstFormat = format;
    if (param_.colorMode == 1) firstFormat = image_.bitsPerSample_ == 12 ? kColorSample12In16 : kColorSample16;
    first_ = image_.GetRenderTransform(param_, firstFormat, 1);
}

// Strip `index` of the source: a band of rows, or of columns when the destination is turned
// sideways, taken from the far edge for the turns that run backwards.
SharpenRect StripRender::StripRect(uint32_t index, uint32_t rows) const {
    const int64_t offset = int64_t(index) * split_.rows;
    const int64_t count = rows;
    SharpenRect strip = source_;
    auto narrow = [](int64_t v) { return static_cast<int32_t>(v); };
    switch (rotation_) {
        case 0:
            strip.top = narrow(source_.top + offset);
            strip.bottom = narrow(source_.top + offset + count);
            break;
        case 90:
            strip.left = narrow(source_.left + offset);
            strip.right = narrow(source_.left + offset + count);
            break;
        case 180:
            strip.bottom = narrow(source_.bottom - offset);
            strip.top = narrow(source_.bottom - offset - count);
            break;
        default:
            strip.right = narrow(source_.right - offset);
            strip.left = narrow(source_.right - offset - count);
            break;
    }
    return strip;
}

void StripRender::RenderStrip(uint32_t index) {
    const uint32_t rows = index < split_.full ? split_.rows : split_.lastRows;
    const SharpenRect strip = StripRect(index, rows);
    if (index == 0) PrepareFirstStrip(strip, rows);
    SharpenRect render = RectangleToRender(strip);
    PlaneLayout input = InterleavedLayout(input_, render);

    PlaneLayout destination = destinationLayout_;
    destination.MovePlanes(ptrdiff_t(index) * ptrdiff_t(split_.rows) * ptrdiff_t(destination.rowStep));
    destination.rows = static_cast<int32_t>(rows);
    image_.RotateLayout(destination, rotation_);

    image_.SetParmsInImageForLinearRendering(param_);
    image_.GetImageRectangleFromCameraSDK(level_, param_, &render, rotation_, input, outputType_, image_.subsample_,
                                          Accumulator());
    if (sharpen_) {
        SharpenAndConvert(strip, input, destination);
        return;
    }
    ReportRenderProgress(Accumulator(), 0);
    image_.ApplyTransform(first_, input, destination);
    ReportRenderProgress(Accumulator(), 100);
}

// The blocks are sized for the first strip, the tallest one.
void StripRender::PrepareFirstStrip(const SharpenRect& strip, uint32_t rows) {
    if (!sharpen_) {
        const int64_t bytes = int64_t(rows) * width_ * kBytesPerPixel;
        if (bytes > std::numeric_limits<uint32_t>::max()) Fail(1502, 2520);
        input_.Create(static_cast<uint32_t>(bytes));
        return;
    }
    const SharpenModuleProcs& module = SharpenModuleProcs::Global();
    const int32_t flag = image_.flags_[3] ? 1 : 0;
    if (!module.createSharpenFilter || !module.getBufferSizes) Fail(kPTSharpenEntryMissing, 2530);
    int32_t status =
        module.createSharpenFilter(SharpenModuleProcs::LibraryContext(), &filter_, &full_, QLNX_SHARPEN_FILTER_KIND,
                                   param_.sharpenA, param_.sharpenB, param_.sharpenC, flag);
    if (status != 0) Fail(status, 2534);
    uint64_t inputSize = 0;
    uint64_t workSize = 0;
    uint64_t outputSize = 0;
    status = module.getBufferSizes(filter_, &strip, &inputSize, &workSize, &outputSize);
    if (status != 0) Fail(status, 2546);
    constexpr uint64_t kLargestBlock = std::numeric_limits<uint32_t>::max();
    if (inputSize > kLargestBlock || workSize > kLargestBlock || outputSize > kLargestBlock)
        Fail(kPTSharpenModule, 2548);
    input_.Create(static_cast<uint32_t>(inputSize));
    work_.Create(static_cast<uint32_t>(workSize));
    output_.Create(static_cast<uint32_t>(outputSize));
}

// With sharpening the module asks for the margins its filter needs around the strip. Its
// buffer sizes were asked for the first strip only, so every strip is checked against them:
// a later strip with margins on both sides must not run past block A, nor the strip past B.
SharpenRect StripRender::RectangleToRender(const SharpenRect& strip) {
    if (!sharpen_) return strip;
    const SharpenModuleProcs& module = SharpenModuleProcs::Global();
    if (!module.setStripRects) Fail(kPTSharpenEntryMissing, 2580);
    SharpenRect render{};
    const int32_t status = module.setStripRects(filter_, &strip, &render);
    if (status != 0) Fail(status, 2583);
    const bool fits = SharpenRectWidth(&render) > 0 && SharpenRectHeight(&render) > 0 &&
                      SharpenRectWidth(&render) * kBytesPerPixel <= std::numeric_limits<int32_t>::max() &&
                      BytesOf(render) <= int64_t(input_.GetSize()) && BytesOf(strip) <= int64_t(output_.GetSize());
    if (!fits) Fail(kPTSharpenModule, 2590);
    return render;
}

void StripRender::SharpenAndConvert(const SharpenRect& strip, const PlaneLayout& input,
                                    const PlaneLayout& destination) {
    ReportRenderProgress(Accumulator(), 0);
    image_.ApplyTransform(first_, input, input);
    ReportRenderProgress(Accumulator(), 100);
    const SharpenModuleProcs& module = SharpenModuleProcs::Global();
    if (!module.stripWithProgress) Fail(kPTSharpenEntryMissing, 2697);
    const PlaneLayout sharpened = InterleavedLayout(output_, strip);
    const int32_t status = module.stripWithProgress(filter_, work_.GetData(), &strip, sharpened.AsModuleLayout(),
                                                    input.AsModuleLayout(), SharpenProgress, Accumulator());
    if (status == kStoppedByModule) Fail(kCancelled, 2702);
    if (status != 0) Fail(status, 2702);
    ReportRenderProgress(Accumulator(), 0);
    image_.ApplyTransform(second_, sharpened, destination);
    ReportRenderProgress(Accumulator(), 100);
}

void StripRender::ReleaseFilter() noexcept {
    if (!filter_) return;
    const SharpenModuleProcs& module = SharpenModuleProcs::Global();
    if (module.releaseFilter) module.releaseFilter(&filter_);
    filter_ = nullptr;
}

// The failure that ended the render is what the caller hears; a failure of the image's own
// clean-up on that way out only goes to the log.
void StripRender::AfterRenderFollowingFailure() noexcept {
    try {
        image_.AfterRender();
    } catch (const OrxErrp& e) {
        Platform::OutputDebugString(std::string(kOrigin) + ": AfterRender failed with " + std::to_string(e->GetCode()));
    } catch (...) {
        Platform::OutputDebugString(std::string(kOrigin) + ": AfterRender failed");
    }
}

}  // namespace PictavelCore
