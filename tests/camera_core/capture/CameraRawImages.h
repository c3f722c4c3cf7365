#pragma once
// The images the program gives its captures, for the life of the scope: camera raw images over
// the capture's IO reference, and the fourth-generation driver that a saved raw file is written
// back through (the program's image pool opens it; here it is opened on its own). The driver
// module is looked up as the program looks it up, so a scoped module search path set before
// this scope decides which build it is. The image pool that the images bring goes with the
// scope.
#include <gtest/gtest.h>

#include "camera_core/CaptureImageFactory.h"
#include "camera_images/ProImageCaptureFactory.h"
#include "camera_images/proimage/ProImage.h"
#include "imaging/ImagePool.h"

namespace capturetest {

class ScopedCameraRawImages {
public:
    ScopedCameraRawImages() { PictavelCore::ProImage::OpenGen4BodyDriver(); }
    ~ScopedCameraRawImages() {
        try {
            PictavelCore::ProImage::CloseGen4BodyDriver();
        } catch (...) {
            ADD_FAILURE() << "the fourth-generation driver would not end its session";
        }
        delete PictavelCore::ImagePool::Peek();
    }
    ScopedCameraRawImages(const ScopedCameraRawImages&) = delete;
    ScopedCameraRawImages& operator=(const ScopedCameraRawImages&) = delete;

private:
    PictavelCore::ProImageCaptureFactory factory_;
    TethrixCore::ScopedCaptureImageFactory installed_{factory_};
};

}  // namespace capturetest
