// The parameter views and checks of the image. Until the at-capture, automatic and custom sets
// are read from the plug-in, each view is the image's own set; every set is accepted and
// rectangles map unchanged.
#include "camera_images/proimage/ProImage.h"

namespace PictavelCore {

ImageProcessParam ProImage::GetCameraProcessParam() { return param_; }
ImageProcessParam ProImage::GetAutoProcessParam() { return param_; }
ImageProcessParam ProImage::GetCustomProcessParam() { return param_; }

int32_t ProImage::MapRectForRotation(const PTRect& in, float /*fromAngle*/, PTRect& out, float /*toAngle*/) {
    out = in;
    return 0;
}

int32_t ProImage::ValidateProcessParam(const ImageProcessParam& /*param*/) { return 0; }

bool ProImage::GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                                 int32_t& quality) {
    return PrepareJPEGQuantTable(chrominance, selector, qualityKind, table, quality);
}

bool ProImage::PrepareJPEGQuantTable(int32_t /*chrominance*/, int32_t /*selector*/, int32_t /*qualityKind*/,
                                     QuantTable& /*table*/, int32_t& /*quality*/) {
    return false;
}

}  // namespace PictavelCore
