#include "imaging/ReportRenderProgress.h"

#include "foundation/OrxErrp.h"

namespace PictavelCore {

void ReportRenderProgress(ProgressCB* progress, int percent) {
    if (progress && !progress->Progress(percent)) ThrowOrxError("Image::RenderImageInternal", 1711, "Image", 71);
}

}  // namespace PictavelCore
