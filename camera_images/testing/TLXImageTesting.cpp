#include "camera_images/looks/TLXImage.h"

namespace PictavelCore {

void TLXImage::ResetForTesting() { ResetState(); }

}  // namespace PictavelCore
