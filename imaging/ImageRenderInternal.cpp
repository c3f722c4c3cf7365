#include "foundation/PixelArray.h"
#include "imaging/Image.h"
#include "imaging/StImagePurgeableSetter.h"
#include "imaging/StripRender.h"

namespace PictavelCore {

namespace {

// While an image renders it says so, and the pool may not close it; both flags come back as
// they were however the render ends.
class RenderingFlag {
public:
    explicit RenderingFlag(Image& image) : image_(image), saved_(image.IsRendering()) { image_.SetRendering(true); }
    ~RenderingFlag() { image_.SetRendering(saved_); }
    RenderingFlag(const RenderingFlag&) = delete;
    RenderingFlag& operator=(const RenderingFlag&) = delete;

private:
    Image& image_;
    bool saved_;
};

}  // namespace

void Image::RenderImageInternal(const ImageProcessParam& param, PixelArray* destination, bool useCrop,
                                ProgressCB* progress, int32_t level) {
    RenderingFlag rendering(*this);
    StImagePurgeableSetter notPurgeable(*this, false);
    StripRender render(*this, param, destination, useCrop, progress, level);
    render.Run();
}

}  // namespace PictavelCore
