#pragma once
// A capture of a given image for the Capture Preview page: its "Portrait" look at 5000 K, and a
// count of the previews asked of it. ShowCapture gives it to the page as its new capture.
#include "camera_core/Capture.h"
#include "foundation/OrxRef.h"
#include "imaging/ImageProcessParam.h"
#include "tests/ui/support/FakeCamera.h"
#include "ui/pages/CCapturePreviewPage.h"

namespace uitest {

class ImageCapture final : public TethrixCore::Capture {
public:
    ImageCapture(const OrxRef<TethrixCore::Camera>& camera, const OrxRef<PictavelCore::Image>& image)
        : Capture(camera, TethrixCore::kSaveAutomatic) {
        fileName_ = "IMG_0001.DCR";
        image_ = image;
        PictavelCore::ImageProcessParam param;
        param.lookName = "Portrait";
        param.whitePoint = 5000;
        SetProcessParam(param);
    }
    void RenderPreview() override { ++renders; }
    void DoCopyImageFile() override {}
    int renders = 0;
};

// A capture of `image` given to the page as its new capture, with the controls brought up to it.
inline OrxRef<ImageCapture> ShowCapture(TethrixUi::CCapturePreviewPage& page, const OrxRef<PictavelCore::Image>& image,
                                        FakeCamera& camera) {
    OrxRef<ImageCapture> capture(new ImageCapture(OrxRef<TethrixCore::Camera>(&camera), image));
    page.OnNewCapture(OrxRef<TethrixCore::Capture>(capture.Get()));
    page.UpdateProcessingControls();
    return capture;
}

}  // namespace uitest
