#include "camera_images/export/ExportImage.h"

#include "camera_images/export/Thumbnail.h"
#include "camera_images/export/TiffBuilder.h"
#include "camera_images/modules/ScaleFilter.h"
#include "foundation/PixelArray.h"
#include "imaging/Image.h"
#include "imaging/ImageRendering.h"

namespace PictavelCore {

ExportImage::ExportImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output)
    : target_(target), outputFormat_(output) {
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
    return ApplyScaling(
        ExportGeometry::ScaleToFitAndPad(crop_, ImageRect(), boxWidth_, boxHeight_, s), s);
}

int32_t ExportImage::SetUpScaling(int32_t samplesPerPixel) {
    int32_t result = 0;
    if (scaling_) {
        switch (scalingMode_) {
            case kScaleByPercent: result = ScaleByPercent(); break;
            case kScaleToFill: result = ScaleToFill(); break;
            case kScaleToFit: result = ScaleToFit(); break;
            case kScaleToFitAndPad: result = ScaleToFitAndPad(); break;
            default: result = ExportGeometry::kBadScaling; break;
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
        const int32_t status =
            scaleFilter_->Setup(filterKind_, ImageRect(), scaledSource_,
                                outputFormat_ ? outputFormat_->GetBytesPerSample() : 1, samplesPerPixel, numerator_,
                                denominator_);
        if (status != 0) {
            scaling_ = false;
            scaleFactor_ = 1.0;
            result = status;
        }
    }
    if (!scaling_) scaledSource_ = output_ = crop_;
    return result;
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

}  // namespace PictavelCore
