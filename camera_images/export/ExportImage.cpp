#include "camera_images/export/ExportImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportWriting.h"
#include "camera_images/export/Thumbnail.h"
#include "camera_images/export/TiffBuilder.h"
#include "camera_images/modules/ScaleFilter.h"
#include "foundation/BlockOMemory.h"
#include "foundation/BlockOMemoryLock.h"
#include "foundation/OrxErrp.h"
#include "foundation/PixelArray.h"
#include "imaging/Image.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/PlaneLayout.h"
#include "imaging/ProgressAccumulator.h"

namespace PictavelCore {

namespace {

int32_t GoOn(int32_t /*percent*/, void* /*context*/) { return 1; }

constexpr int32_t kCropNotRendered = 1401;  // the pixels of a crop cannot be rendered

PlaneLayout Interleaved(uint8_t* base, int32_t width, int32_t height, int32_t rowStride, int32_t bytes,
                        int32_t samples) {
    PlaneLayout layout;
    layout.kind = samples;
    layout.bitsPerSample = 8 * bytes;
    layout.columnStep = bytes * samples;
    layout.rowStep = rowStride;
    layout.rows = height;
    layout.columns = width;
    for (int32_t k = 0; k < samples && k < 3; ++k) layout.plane[k] = base + k * bytes;
    return layout;
}

}  // namespace

ExportImage::ExportImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output)
    : target_(target), outputFormat_(output), array_(dynamic_cast<ExportImageArray*>(output)) {
    if (rendering) rendering_ = std::make_unique<ImageRendering>(*rendering);
    // The record is copied while a reference holds the image.
    OrxRef<Image> image = rendering_ ? rendering_->GetImage() : OrxRef<Image>();
    metadata_ = std::make_unique<ExportMetadata>(image.Get());
}

ExportImage::~ExportImage() {
    thumbnail_.reset();
    tiffBuilder_.reset();
    rendering_.reset();
    metadata_->GetExif().Close();
    if (scaleFilter_) scaleFilter_->Free();
    scaleFilter_.reset();
    metadata_.reset();
}

int32_t ExportImage::SetExportSettings(const ExportSettings& settings) {
    if (!settings.IsValid()) return 0;
    scaling_ = settings.scaling;
    scalingMode_ = settings.scalingMode;
    resolutionUnit_ = settings.resolutionUnit;
    percent_ = settings.percent;
    boxWidth_ = settings.boxWidth;
    boxHeight_ = settings.boxHeight;
    resolution_ = settings.resolution;
    return 0;
}

std::string ExportImage::GetCameraSettingsText() {
    if (!rendering_ || !rendering_->GetImage()) return std::string();
    return rendering_->GetImage()->GetCameraSettingsText();
}

PTRect ExportImage::ImageRect() const { return rendering_ ? rendering_->GetImageRect() : PTRect(); }

void ExportImage::TakeCrop() {
    if (!rendering_) return;
    PTRect crop = rendering_->GetCropDimensions();
    if (crop.Width() <= 1 || crop.Height() <= 1) {
        crop = rendering_->GetImageRect();
        rendering_->SetCrop(crop);
    }
    // Pixels the picture does not have cannot be rendered: refused before any work.
    const PTRect image = ImageRect();
    if (crop.left < image.left || crop.top < image.top || crop.right > image.right || crop.bottom > image.bottom)
        ThrowOrxErrorWithText("ExportImage::TakeCrop", kCropNotRendered,
                              "the crop (" + std::to_string(crop.left) + ", " + std::to_string(crop.top) + ") to (" +
                                  std::to_string(crop.right) + ", " + std::to_string(crop.bottom) +
                                  ") does not lie in the " + std::to_string(image.Width()) + " x " +
                                  std::to_string(image.Height()) + " picture; nothing was written");
    crop_ = scaledSource_ = output_ = crop;
}

void ExportImage::GetStripGeometry(int32_t& stripCount, int32_t& rowsPerStrip) {
    stripCount = 1;
    rowsPerStrip = 0;
    if (!rendering_ || !outputFormat_) return;
    PTRect rect = rendering_->GetCropDimensions();
    if (rect.Width() <= 1 || rect.Height() <= 1) {
        rect = rendering_->GetImageRect();
        scaledSource_ = rect;
    }
    const ExportStrips strips = ExportGeometry::Strips(rect, outputFormat_->GetBytesPerSample(),
                                                       outputFormat_->GetSamplesPerPixel(), scaling_, scaleFactor_);
    stripCount = strips.count;
    rowsPerStrip = strips.rowsPerStrip;
}

int32_t ExportImage::ApplyScaling(int32_t status, const ExportScaling& scaled) {
    if (status != 0) return status;
    numerator_ = scaled.numerator;
    denominator_ = scaled.denominator;
    scaleFactor_ = scaled.scale;
    scaledSource_ = scaled.scaledSource;
    output_ = scaled.output;
    scaledImage_ = scaled.scaledImage;
    margins_ = scaled.margins;
    return 0;
}

int32_t ExportImage::ScaleByPercent() {
    ExportScaling s;
    return ApplyScaling(ExportGeometry::ScaleByPercent(crop_, ImageRect(), percent_, s), s);
}

int32_t ExportImage::ScaleToFill() {
    ExportScaling s;
    return ApplyScaling(ExportGeometry::ScaleToFill(crop_, ImageRect(), boxWidth_, boxHeight_, s), s);
}

int32_t ExportImage::ScaleToFit() {
    ExportScaling s;
    return ApplyScaling(ExportGeometry::ScaleToFit(crop_, ImageRect(), boxWidth_, boxHeight_, s), s);
}

int32_t ExportImage::ScaleToFitAndPad() {
    ExportScaling s;
    return ApplyScaling(ExportGeometry::ScaleToFitAndPad(crop_, ImageRect(), boxWidth_, boxHeight_, s), s);
}

int32_t ExportImage::SetUpScaling(int32_t samplesPerPixel) {
    int32_t result = 0;
    if (scaling_) {
        switch (scalingMode_) {
            case kScaleByPercent:
                result = ScaleByPercent();
                break;
            case kScaleToFill:
                result = ScaleToFill();
                break;
            case kScaleToFit:
                result = ScaleToFit();
                break;
            case kScaleToFitAndPad:
                result = ScaleToFitAndPad();
                break;
            default:
                result = ExportGeometry::kBadScaling;
                break;
        }
        if (result == ExportGeometry::kNothingToScale) {
            scaling_ = false;
            scaleFactor_ = 1.0;
            scaledSource_ = output_ = crop_;
            result = 0;
        }
    }
    if (scaling_ && crop_ == scaledSource_ && output_ == crop_) scaling_ = false;
    if (scaling_ && ExportGeometry::TooLarge(output_)) return ExportGeometry::kTooLarge;
    if (scaling_) {
        scaleFilter_ = std::make_unique<ScaleFilter>();
        const int32_t status = scaleFilter_->Setup(filterKind_, ImageRect(), scaledSource_,
                                                   outputFormat_ ? outputFormat_->GetBytesPerSample() : 1,
                                                   samplesPerPixel, numerator_, denominator_);
        if (status != 0) {
            scaling_ = false;
            scaleFactor_ = 1.0;
            result = status;
        }
    }
    if (!scaling_) scaledSource_ = output_ = crop_;
    return result;
}

std::string ExportImage::ScalingRefusal(int32_t status) const {
    auto size = [](const PTRect& r) { return std::to_string(r.Width()) + " x " + std::to_string(r.Height()); };
    const std::string how = scalingMode_ == kScaleByPercent
                                ? "to " + std::to_string(percent_) + "%"
                                : "into a box of " + std::to_string(boxWidth_) + " x " + std::to_string(boxHeight_);
    const std::string picture = "the " + size(crop_) + " picture";
    std::string why;
    ExportScaling s;
    const int32_t geometry =
        ExportGeometry::Scale(scalingMode_, crop_, ImageRect(), percent_, boxWidth_, boxHeight_, s);
    if (status == ExportGeometry::kBadScaling || geometry == ExportGeometry::kBadScaling)
        why = "scaling mode " + std::to_string(scalingMode_) + " " + how + " cannot be used for " + picture;
    else if (geometry == 0 && (s.output.Width() < 1 || s.output.Height() < 1))
        why = "scaling " + picture + " " + how + " yields no pixel";
    else if (status == ExportGeometry::kTooLarge || (geometry == 0 && ExportGeometry::TooLarge(s.output)))
        why = "scaling " + picture + " " + how + " yields " + size(s.output) + " pixels, more than " +
              std::to_string(ExportGeometry::kMaxOutputSide) + " on a side";
    else
        why = "the scale filter refused scaling " + picture + " " + how + " (code " + std::to_string(status) + ")";
    return why + "; nothing was written";
}

ExportMetadata::ExifRequest ExportImage::ExifRequest() const {
    ExportMetadata::ExifRequest r;
    r.kind = kind_;
    r.output = output_;
    r.resolution = resolution_;
    r.tiffUnit = GetTiffResolutionUnit();
    r.samplesPerPixel = outputFormat_ ? outputFormat_->GetSamplesPerPixel() : 3;
    return r;
}

void ExportImage::AddEntriesToIFD(const std::vector<ExifEntry>& entries, int32_t ifd) {
    if (tiffBuilder_) metadata_->AddEntriesToIFD(*tiffBuilder_, entries, ifd);
}

int32_t ExportImage::AddExifIFD(int32_t ifd) {
    if (!tiffBuilder_ || !rendering_ || !rendering_->GetImage()) return 0;
    return metadata_->AddExifIFD(*tiffBuilder_, ifd, *rendering_->GetImage(), ExifRequest());
}

int32_t ExportImage::AddGPSIFD(int32_t ifd) {
    if (!tiffBuilder_) return 0;
    return metadata_->AddGPSIFD(*tiffBuilder_, ifd);
}

void ExportImage::AddSoundFileNames() {
    if (rendering_ && rendering_->GetImage()) metadata_->AddSoundFileNames(*rendering_->GetImage());
}

void ExportImage::AddModelTag(TiffBuilder& builder) {
    if (rendering_ && rendering_->GetImage()) metadata_->AddModelTag(builder, *rendering_->GetImage());
}

void ExportImage::CopyrightToIPTC() { metadata_->CopyrightToIPTC(); }

void ExportImage::RenderStrip(const PTRect& crop, ProgressAccumulator& accumulator) {
    rendering_->SetCrop(crop);
    array_->Render(rendering_.get(), &accumulator, 1);
    const PTRect held = array_->GetRect();
    if (held.left > crop.left || held.top > crop.top || held.right < crop.right || held.bottom < crop.bottom)
        ThrowOrxErrorWithText("ExportImage::RenderStrip", kCropNotRendered,
                              "the picture's pixels (" + std::to_string(crop.left) + ", " + std::to_string(crop.top) +
                                  ") to (" + std::to_string(crop.right) + ", " + std::to_string(crop.bottom) +
                                  ") could not be rendered; nothing was written");
    stripRect_ = crop;
    stripColumn_ = crop.left - held.left;
    stripRow_ = crop.top - held.top;
}

uint8_t* ExportImage::StripRow(int32_t y) { return array_->PixelAddress(stripColumn_, stripRow_ + y); }

void ExportImage::StampImprintOnce(bool first) {
    if (!first || !imprintCaption_) return;
    OrxRef<Image>& image = rendering_->GetImage();
    const std::string text = image ? image->GetImprintText() : std::string();
    if (text.empty()) return;
    // The pixel the written picture begins with: the crop's corner, or the source pixel of the
    // first scaled pixel (the strip a scale filter asks for begins a few pixels before it).
    int64_t x = crop_.left, y = crop_.top;
    if (scaling_ && numerator_ > 0) {
        x = int64_t(scaledSource_.left) * denominator_ / numerator_;
        y = int64_t(scaledSource_.top) * denominator_ / numerator_;
    }
    array_->StampText(text, int32_t(x - stripRect_.left + stripColumn_), int32_t(y - stripRect_.top + stripRow_));
}

void ExportImage::RenderCropStrips(int32_t rowsPerStrip, ProgressAccumulator& accumulator,
                                   const std::function<void(int32_t rows, bool first)>& takeStrip) {
    BlockOMemoryLock pinnedOutput(array_);
    // Every row of the crop is written, whatever strip count the geometry announced.
    if (rowsPerStrip < 1) rowsPerStrip = int32_t(std::max<int64_t>(crop_.Height(), 1));
    int32_t i = 0;
    for (int64_t next = crop_.top; next <= crop_.bottom; next += rowsPerStrip, ++i) {
        const auto top = int32_t(next);
        const auto bottom = int32_t(std::min<int64_t>(next + rowsPerStrip - 1, crop_.bottom));
        RenderStrip(PTRect(crop_.left, top, crop_.right, bottom), accumulator);
        takeStrip(bottom - top + 1, i == 0);
    }
}

void ExportImage::ScaleCropStrips(int32_t rowsPerStrip, ProgressAccumulator& accumulator, const ScaledLineSink& sink,
                                  const char* where, const char* file, int32_t line) {
    rowsPerStrip = std::max(rowsPerStrip, 1);
    const int32_t bps = outputFormat_->GetBytesPerSample();
    const int32_t spp = outputFormat_->GetSamplesPerPixel();
    const uint64_t pixelBytes = uint64_t(bps) * uint64_t(spp);
    const uint64_t lineBytes = pixelBytes * uint64_t(output_.Width());
    const bool margins = margins_.left != 0 || margins_.top != 0 || margins_.right != 0 || margins_.bottom != 0;
    // A scaled line and its side margins make exactly one output line, or the line buffer
    // would be overrun.
    if (margins_.left < 0 || margins_.top < 0 || margins_.right < 0 || margins_.bottom < 0 ||
        int64_t(margins_.left) + scaledSource_.Width() + margins_.right != output_.Width() ||
        int64_t(margins_.top) + scaledSource_.Height() + margins_.bottom != output_.Height())
        ThrowOrxError(where, ExportGeometry::kBadScaling, file, line);
    BlockOMemory work, destination, whiteLine;
    if (margins) whiteLine.Create(uint32_t(lineBytes));
    BlockOMemoryLock pinnedWork(&work), pinnedDestination(&destination), pinnedLine(&whiteLine);
    BlockOMemoryLock pinnedOutput(array_);
    sink.whiteLines(margins_.top, whiteLine);

    const uint64_t rowBytes = pixelBytes * uint64_t(scaledSource_.Width());
    PTRect target(scaledSource_.left, scaledSource_.top, scaledSource_.right,
                  std::min(scaledSource_.top + rowsPerStrip - 1, scaledSource_.bottom));
    for (int32_t i = 0; target.top <= scaledSource_.bottom; ++i) {
        if (i == 0) {
            const int32_t begun = scaleFilter_->BeginStrip();
            if (begun != 0) throw PTErrorCodes(begun);
        }
        PTRect sourceStrip, area;
        const int32_t rects = scaleFilter_->SetStripRects(sourceStrip, target, area);
        if (rects != 0) ThrowOrxError(where, rects, file, line);
        uint64_t workSize = 0, destinationSize = 0;
        const int32_t sizes = scaleFilter_->GetBufferSizes(&workSize, &destinationSize);
        if (sizes != 0) throw PTErrorCodes(sizes);
        ExportWriting::GrowBlock(work, workSize);
        ExportWriting::GrowBlock(destination, destinationSize);
        RenderStrip(area, accumulator);
        StampImprintOnce(i == 0);
        uint8_t* areaStart = StripRow(0);
        if (!areaStart) throw kPTShortTransfer;
        PlaneLayout in =
            Interleaved(areaStart, int32_t(area.Width()), int32_t(area.Height()), array_->GetRowStride(), bps, spp);
        const int32_t rows = target.bottom - target.top + 1;
        PlaneLayout out = Interleaved(static_cast<uint8_t*>(destination.GetData()), int32_t(target.Width()), rows,
                                      int32_t(rowBytes), bps, spp);
        int32_t context = 0;
        const int32_t processed =
            scaleFilter_->ProcessStrip(work.GetData(), sourceStrip, &in, target, &out, GoOn, &context);
        if (processed != 0) throw PTErrorCodes(processed);
        for (int32_t y = 0; y < rows; ++y) {
            uint8_t* line = out.plane[0] + ptrdiff_t(y) * out.rowStep;
            uint64_t bytes = rowBytes;
            if (margins_.left != 0 || margins_.right != 0) {
                auto* padded = static_cast<uint8_t*>(whiteLine.GetData());
                std::memset(padded, 0xFF, size_t(lineBytes));
                std::memcpy(padded + uint64_t(margins_.left) * pixelBytes, line, size_t(rowBytes));
                line = padded;
                bytes = lineBytes;
            }
            sink.line(line, bytes);
        }
        target.top = target.bottom + 1;
        target.bottom = std::min(target.bottom + rowsPerStrip, scaledSource_.bottom);
    }
    scaleFilter_->EndStrip();
    sink.whiteLines(margins_.bottom, whiteLine);
}

}  // namespace PictavelCore
