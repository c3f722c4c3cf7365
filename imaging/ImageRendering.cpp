#include "imaging/ImageRendering.h"

#include <cstdio>
#include <string>

#include "foundation/OrxErrp.h"
#include "imaging/GrayscaleLooks.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/QuarterTurn.h"
#include "platform/DebugOutput.h"

namespace PictavelCore {

namespace {

// An image whose settings cannot be loaded keeps the parameters it has.
constexpr int32_t kSettingsUnavailable = 1714;
constexpr int32_t kCannotMap = 1401;

std::string Corners(const PTRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool LiesIn(const PTRect& rect, const PTRect& frame) {
    return frame.left <= rect.left && rect.left <= rect.right && rect.right <= frame.right && frame.top <= rect.top &&
           rect.top <= rect.bottom && rect.bottom <= frame.bottom;
}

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

// Every angle but 0 and 180 degrees stands the frame on its side.
PTRect ImageRendering::RotatedSize(const PTRect& rect) const {
    return QuarterTurn::Frame(rect.Width(), rect.Height(), param_.rotation != 0.0f && param_.rotation != 180.0f);
}

int32_t ImageRendering::MapThroughTurn(const PTRect& rect, bool intoView, PTRect& mapped) const {
    const float angle = param_.rotation;
    if (angle == 0.0f) {
        mapped = rect;
        return 0;
    }
    if (intoView) return image_->MapRectForRotation(rect, angle, mapped, 0.0f);
    return image_->MapRectForRotation(rect, 360.0f - angle, mapped, angle);
}

PTRect ImageRendering::GetImageRect() { return image_ ? RotatedSize(image_->GetImageRect()) : PTRect(); }

PTRect ImageRendering::GetThumbnailRect() { return image_ ? RotatedSize(image_->GetThumbnailRect()) : PTRect(); }

PTRect ImageRendering::GetCropDimensions() {
    if (!image_) return PTRect();
    PTRect rotated;
    if (const int32_t refused = MapThroughTurn(param_.crop, true, rotated)) {
        ThrowOrxErrorWithText("ImageRendering::GetCropDimensions", kCannotMap,
                              MappingRefusal("the picture's crop", param_.crop, image_->GetImageRect(), false, refused),
                              "ImageRendering", 232);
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
    // Pixels the picture lacks cannot be rendered: such a crop is refused before any work,
    // at every rotation alike, and the parameters keep the crop they had.
    const PTRect view = GetImageRect();
    if (!LiesIn(rect, view)) {
        ThrowOrxErrorWithText("ImageRendering::SetCrop", kCannotMap,
                              MappingRefusal("the crop", rect, view, true, ImageProcessParam::kRectOutsideImage),
                              "ImageRendering", 380);
    }
    const PTRect kept = param_.crop;
    if (TrySetCrop(rect)) return;
    // Widened to even coordinates and sizes, mapped again and taken without another check.
    PTRect unrotated;
    if (const int32_t refused = MapThroughTurn(EvenAligned(rect, view), false, unrotated)) {
        param_.crop = kept;
        ThrowOrxErrorWithText("ImageRendering::SetCrop", kCannotMap,
                              MappingRefusal("the crop", rect, view, true, refused), "ImageRendering", 380);
    }
    param_.crop = unrotated;
}

std::string ImageRendering::MappingRefusal(const std::string& what, const PTRect& rect, const PTRect& frame,
                                           bool turnedView, int32_t code) const {
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%g", double(param_.rotation));
    if (code == ImageProcessParam::kAngleNotWhole || code == ImageProcessParam::kAngleNotRightAngle)
        return "the rotation of " + std::string(degrees) + " degrees is not a quarter turn, so " + what + " " +
               Corners(rect) + " cannot be placed";
    const std::string size = std::to_string(frame.Width()) + " x " + std::to_string(frame.Height());
    const std::string turned =
        turnedView && param_.rotation != 0.0f ? " turned by " + std::string(degrees) + " degrees" : std::string();
    return what + " " + Corners(rect) + " does not lie in the " + size + " picture" + turned + " (code " +
           std::to_string(code) + ")";
}

// The crop as asked, mapped and accepted by the image; false when the image cannot map it or
// refuses the parameters, also by throwing (which the debug output keeps).
bool ImageRendering::TrySetCrop(const PTRect& rect) {
    int32_t code = 0;
    try {
        PTRect unrotated;
        if (MapThroughTurn(rect, false, unrotated) != 0) return false;
        param_.crop = unrotated;
        return image_->ValidateProcessParam(param_) == 0;
    } catch (const OrxErrp& e) {
        code = e ? e->GetCode() : 0;
    } catch (PTErrorCodes thrown) {
        code = int32_t(thrown);
    }
    Platform::OutputDebugString("ImageRendering::SetCrop: the image refused the crop with " + std::to_string(code) +
                                "; it is widened to even coordinates");
    return false;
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
