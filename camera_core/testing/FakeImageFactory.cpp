#include "camera_core/testing/FakeImageFactory.h"

namespace TethrixCore::testing {

OrxRef<PictavelCore::Image> FakeImageFactory::OpenOnIORef(const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef,
                                                          QLNXRef io) {
    OrxRef<FakeImage> image(new FakeImage(script, plugin, io, PictavelCore::FilePathSpec()));
    previewImages.push_back(image);
    return image;
}

OrxRef<PictavelCore::Image> FakeImageFactory::OpenForWriteBack(const PictavelCore::FilePathSpec& path,
                                                               int32_t driverKind) {
    OrxRef<FakeImage> image(new FakeImage(script, OrxRef<PictavelCore::BBPlugIn>(), 0, path));
    writeBackImages.push_back(image);
    writeBackKinds.push_back(driverKind);
    return image;
}

}  // namespace TethrixCore::testing
