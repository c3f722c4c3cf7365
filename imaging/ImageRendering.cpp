#include "imaging/ImageRendering.h"

#include "foundation/OrxErrp.h"
#include "imaging/GrayscaleLooks.h"
#include "imaging/PTErrorCodes.h"

namespace PictavelCore {

namespace {

// An image whose settings cannot be loaded keeps the parameters it has.
constexpr int32_t kSettingsUnavailable = 1714;

}  // namespace

ImageRendering::ImageRendering(const OrxRef<Image>& image, const ImageProcessParam& param)
    : image_(image), param_(param) {}

void ImageRendering::ApplyToImage() { image_->SetProcessParam(param_); }

void ImageRendering::ResetFromImage() {
    try {
        image_->EnsureAttributesLoaded();
    } catch (const OrxErrp& e) {
        if (e->GetCode() != kSettingsUnavailable) throw;
    } catch (PTErrorCodes code) {
        if (code != kSettingsUnavailable) throw;
    }
    param_ = image_->GetProcessParam();
}

PTRect ImageRendering::RotatedSize(const PTRect& rect) const {
    const auto width = static_cast<int32_t>(rect.Width());
    const auto height = static_cast<int32_t>(rect.Height());
    if (param_.rotation == 0.0f || param_.rotation == 180.0f) return PTRect(0, 0, width - 1, height - 1);
    return PTRect(0, 0, height - 1, width - 1);
}

PTRect ImageRendering::GetImageRect() { return image_ ? RotatedSize(image_->GetImageRect()) : PTRect(); }

PTRect ImageRendering::GetThumbnailRect() { return image_ ? RotatedSize(image_->GetThumbnailRect()) : PTRect(); }

PTRect ImageRendering::GetCropDimensions() {
    if (!image_) return PTRect();
    if (param_.rotation == 0.0f) return param_.crop;
    PTRect rotated;
    if (image_->MapRectForRotation(param_.crop, param_.rotation, rotated, 0.0f) != 0) {
        ThrowOrxError("ImageRendering::GetCropDimensions", 1401, "ImageRendering", 232);
    }
    return rotated;
}

void ImageRendering::Render(PixelArray* pixels, bool wholeImage, ProgressCB* progress, int32_t subsample) {
    if (pixels) image_->Render(param_, pixels, !wholeImage, progress, subsample);
}

void ImageRendering::RenderLevel2(PixelArray* pixels) {
    if (pixels) image_->RenderLevel2(param_, pixels);
}

void ImageRendering::SetCrop(const PTRect& rect) {
    if (!image_) {
        param_.crop = rect;
        return;
    }
    if (TrySetCrop(rect)) return;
    const PTRect even = EvenAligned(rect, GetImageRect());
    PTRect unrotated = even;
    const float angle = param_.rotation;
    if (angle != 0.0f && image_->MapRectForRotation(even, 360.0f - angle, unrotated, angle) != 0) {
        ThrowOrxError("ImageRendering::SetCrop", 1401, "ImageRendering", 380);
    }
    param_.crop = unrotated;
}

// The crop as asked, mapped and accepted by the image; false on any failure on the way.
bool ImageRendering::TrySetCrop(const PTRect& rect) {
    try {
        PTRect unrotated = rect;
        const float angle = param_.rotation;
        if (angle != 0.0f && image_->MapRectForRotation(rect, 360.0f - angle, unrotated, angle) != 0) {
            ThrowOrxError("ImageRendering::SetCrop", 1401, "ImageRendering", 329);
        }
        param_.crop = unrotated;
        return image_->ValidateProcessParam(param_) == 0;
    } catch (...) {
        return false;
    }
}

// Left and top move down to even coordinates, then right and bottom grow to even sizes; a
// side at the image's edge does not grow past it (the image has no pixels there to render),
// and the size stays odd.
PTRect ImageRendering::EvenAligned(PTRect rect, const PTRect& image) {
    if (rect.left % 2 != 0) rect.left -= 1;
    if (rect.top % 2 != 0) rect.top -= 1;
    if (rect.Width() % 2 != 0 && rect.right < image.right) rect.right += 1;
    if (rect.Height() % 2 != 0 && rect.bottom < image.bottom) rect.bottom += 1;
    return rect;
}

int32_t ImageRendering::GetOutputChannels() const {
    return param_.colorMode == 2 || IsGrayscaleLookName(param_.lookName) ? 1 : 3;
}

}  // namespace PictavelCore
