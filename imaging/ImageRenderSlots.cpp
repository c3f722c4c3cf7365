// The strip renderer's operations of the image table. Until the renderer is part of the
// library an image cannot be rendered through them: each answers kPTNotSupported, as the
// base class does for every operation it cannot perform.
#include "imaging/Image.h"
#include "imaging/PTErrorCodes.h"

namespace PictavelCore {

void Image::RenderImageInternal(const ImageProcessParam& /*param*/, PixelArray* /*destination*/, bool /*useCrop*/,
                                ProgressCB* /*progress*/, int32_t /*level*/) {
    throw kPTNotSupported;
}

void Image::RotateLayout(PlaneLayout& /*layout*/, int32_t /*degrees*/) { throw kPTNotSupported; }

void Image::RotateLayoutPlanes(PlaneLayout& /*layout*/, int32_t /*degrees*/) { throw kPTNotSupported; }

void Image::LayoutFromPixelArray(PixelArray& /*pixels*/, PlaneLayout& /*layout*/) { throw kPTNotSupported; }

void Image::ApplyTransform(const OrxRef<ColorTransform>& /*transform*/, const PlaneLayout& /*source*/,
                           const PlaneLayout& /*destination*/) {
    throw kPTNotSupported;
}

void Image::ToColorLibraryLayout(const PlaneLayout& /*layout*/, ColorPixelLayout& /*colorLayout*/) {
    throw kPTNotSupported;
}

}  // namespace PictavelCore
