#pragma once
// One image with one set of processing parameters: what a preview, an export or a thumbnail
// is rendered from. It gives the image's rectangles as seen after the rotation, maps the crop
// between the unrotated image and the rotated view, and renders with its own parameters.
#include <cstdint>
#include <string>

#include "foundation/OrxRef.h"
#include "foundation/PTRect.h"
#include "imaging/Image.h"
#include "imaging/ImageProcessParam.h"

namespace PictavelCore {

class PixelArray;
class ProgressCB;

class ImageRendering {
public:
    // Holds a reference to the image (which may be null) and a copy of the parameters.
    ImageRendering(const OrxRef<Image>& image, const ImageProcessParam& param);
    ImageRendering(const ImageRendering& other) = default;
    ImageRendering& operator=(const ImageRendering& other) = default;
    virtual ~ImageRendering() = default;

    virtual OrxRef<Image>& GetImage() { return image_; }
    virtual ImageProcessParam GetProcessParam() const { return param_; }
    virtual ImageProcessParam& GetProcessParamRef() { return param_; }
    virtual void SetProcessParam(const ImageProcessParam& param) { param_ = param; }
    // The parameters become the image's own.
    virtual void ApplyToImage();
    // The parameters become a copy of the image's own, once it has made sure its settings are
    // loaded; settings that cannot be loaded (1714) leave the image's parameters as they are.
    virtual void ResetFromImage();
    // (0, 0, w - 1, h - 1) of the image, with w and h exchanged when the rotation turns it
    // sideways; empty without an image.
    virtual PTRect GetImageRect();
    virtual PTRect GetThumbnailRect();
    // The crop in the rotated view; empty without an image. 1401, with words, when the image
    // cannot map it.
    virtual PTRect GetCropDimensions();
    // Renders the image with these parameters; a null array renders nothing.
    virtual void Render(PixelArray* pixels, bool wholeImage, ProgressCB* progress, int32_t subsample);
    virtual void RenderLevel2(PixelArray* pixels);

    // Stores a crop given in the rotated view as a crop of the unrotated image. When the image
    // cannot map or refuses the parameters, the crop is widened to even coordinates and sizes
    // (never past the image's right or bottom edge) and mapped again without another check. A
    // crop that does not lie in the rotated view, or that even that mapping fails, is refused
    // with 1401 and words, and the crop stays as it was.
    void SetCrop(const PTRect& rect);
    // 1 for a grayscale colour mode or one of the colour engine's grayscale looks, else 3.
    int32_t GetOutputChannels() const;

private:
    PTRect RotatedSize(const PTRect& rect) const;
    // Maps `rect` between the unturned image and the view turned by the parameters' rotation:
    // into the view when `intoView`, else out of it. 0, or the image's refusal.
    int32_t MapThroughTurn(const PTRect& rect, bool intoView, PTRect& mapped) const;
    // Why `what` (a rectangle of `frame`, the rotated view when `turnedView`) cannot be mapped:
    // the image's refusal `code` in words.
    std::string MappingRefusal(const std::string& what, const PTRect& rect, const PTRect& frame, bool turnedView,
                               int32_t code) const;
    bool TrySetCrop(const PTRect& rect);
    static PTRect EvenAligned(PTRect rect, const PTRect& image);

    OrxRef<Image> image_;
    ImageProcessParam param_;
};

}  // namespace PictavelCore
