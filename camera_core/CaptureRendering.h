#pragma once
// One image with the processing parameters its preview is rendered with, as a capture keeps
// them. It renders the whole image through the image itself.
#include <cstdint>
#include <utility>

#include "foundation/OrxRef.h"
#include "foundation/PixelArray.h"
#include "imaging/Image.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/ProgressCB.h"

namespace TethrixCore {

class CaptureRendering {
public:
    // No image, default parameters.
    CaptureRendering() = default;
    CaptureRendering(const OrxRef<PictavelCore::Image>& image, const PictavelCore::ImageProcessParam& param)
        : image_(image), param_(param) {}

    const OrxRef<PictavelCore::Image>& GetImage() const { return image_; }
    PictavelCore::ImageProcessParam GetProcessParam() const { return param_; }
    PictavelCore::ImageProcessParam& GetProcessParamRef() { return param_; }
    void SetProcessParam(const PictavelCore::ImageProcessParam& param) { param_ = param; }

    // Renders the image with the parameters into `destination` at the rectangle of
    // `subsample`; the crop applies unless `wholeImage`. Nothing without an array or an image.
    void Render(PictavelCore::PixelArray* destination, bool wholeImage, PictavelCore::ProgressCB* progress,
                int32_t subsample) {
        if (destination == nullptr || !image_) return;
        image_->Render(param_, destination, !wholeImage, progress, subsample);
    }

private:
    OrxRef<PictavelCore::Image> image_;
    PictavelCore::ImageProcessParam param_;
};

}  // namespace TethrixCore
